// ztserver: the database server program that the service starts.
#include "ServerProgram.h"

int main(int argc, char **argv) {
    return zt::server::RunServer(argc, argv);
}
