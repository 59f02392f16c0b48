// ztsvcctl: the database server service, run by systemd.
#include "ServiceProgram.h"

int main() {
    return zt::service::RunServiceProgram();
}
