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

std::string WithHostRules(std::string_view hba, const std::vector<std::string> &networks) {
    std::string block = std::string(kHostRulesBegin) + '\n';
    for (const std::string &network : networks)
        block += std::string("host    ") + kDatabaseName + "    +" + kUsersRole + "    " + network + "    scram-sha-256\n";
    block += std::string(kHostRulesEnd) + '\n';

    std::string result;
    bool placed = false, inBlock = false;
    while (!hba.empty()) {
        const auto end = hba.find('\n');
        const std::string_view line = hba.substr(0, end);
        hba = end == std::string_view::npos ? std::string_view() : hba.substr(end + 1);
        if (!inBlock && line == kHostRulesBegin) {
            inBlock = true;
            continue;
        }
        if (inBlock) {
            // A block whose end marker was lost runs to the end of the file.
            if (line == kHostRulesEnd) {
                inBlock = false;
                if (!placed) result += block;
                placed = true;
            }
            continue;
        }
        result.append(line);
        result += '\n';
    }
    if (!placed) {
        if (!result.empty() && !result.ends_with("\n\n")) result += '\n';
        result += block;
    }
    return result;
}

std::string UpdateHostRules(const std::string &dataFolder, const std::vector<std::string> &networks) {
    const std::string path = dataFolder + "/pg_hba.conf";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path + ": " + process::ErrorText(errno);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return "cannot read " + path;
    const std::string updated = WithHostRules(text.str(), networks);
    if (updated == text.str()) return {};

    // A new file beside it, moved over it: PostgreSQL never reads half a file.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "cannot write in " + dataFolder + ": " + process::ErrorText(errno);
    int error = process::WriteAll(fd, updated);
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
