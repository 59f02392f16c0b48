#include "app/StartUp.h"

int main(int argc, char **argv) {
    // Counted before the toolkit takes its own options out of the command line.
    const int parameterCount = argc - 1;
    return RunClient(argc, argv, parameterCount);
}
