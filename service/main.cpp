// ztsvcctl: the database server service, run by systemd.
#include "ServiceProgram.h"

int main(int argc, char **argv) {
    return zt::service::RunServiceProgram(argc, argv);
}
