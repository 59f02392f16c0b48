/*
 * Builds the text of pg_hba.conf from the service user and the networks setting, and writes it
 * over the data folder's copy only when the two differ, through a temporary file renamed into
 * place.
 */
#include "HostRules.h"

#include "PostgresCommands.h"
#include "process/Process.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::server {

std::string HostRules(const std::string &serviceUser, const std::vector<std::string> &networks) {
    // Quoted, the name is the login's alone: never a keyword such as "all", nor a group with "+".
    std::string rules = "# Written by ztserver at every start, from ztserver.conf; a line added here is gone at the next start.\n"
                        "local      all        \"" + serviceUser + "\"    peer\n";
    for (const std::string &network : networks)
        rules += std::string("hostssl    ") + kDatabaseName + "    +" + kUsersRole + "    " + network + "    scram-sha-256\n";
    return rules;
}

std::string UpdateHostRules(const std::string &dataFolder, const std::string &serviceUser,
                            const std::vector<std::string> &networks) {
    const std::string path = dataFolder + "/pg_hba.conf";
    std::ifstream in(path, std::ios::binary);
    // The file must already exist; a missing one is an error, not a reason to create it.
    if (!in) return "cannot read " + path + ": " + process::ErrorText(errno);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return "cannot read " + path;
    const std::string updated = HostRules(serviceUser, networks);
    // Equal text leaves the file untouched.
    if (updated == text.str()) return {};

    // A new file beside it, moved over it: PostgreSQL never reads half a file.
    std::string temporary = path + ".XXXXXX";
    // The temporary sits in the same folder so that rename replaces the file in one step on one
    // file system.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "cannot write in " + dataFolder + ": " + process::ErrorText(errno);
    int error = process::WriteAll(fd, updated);
    // fsync puts the content on disk before the name moves to it; a failing close counts as well,
    // and after any error the temporary is removed and the old file stays.
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        unlink(temporary.c_str());
        return "cannot write " + path + ": " + process::ErrorText(error);
    }
    return {};
}

}  // namespace zt::server
