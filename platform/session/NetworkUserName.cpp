/*
 * Looks up the effective user's login name with the reentrant passwd lookup, doubling the buffer
 * on ERANGE. It returns none on lookup failure or on an empty or overlong name.
 */
#include "session/NetworkUserName.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zt::session {

std::optional<std::string> NetworkUserName() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit (-1 or 0); 1024 bytes is then the starting size.
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 1024);
    passwd entry{};
    passwd *found = nullptr;
    int error = 0;
    // A buffer too small for the entry is grown until it fits.
    while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_name) return std::nullopt;
    std::string name(found->pw_name);
    if (name.empty() || name.size() > kNetworkUserNameMax) return std::nullopt;
    return name;
}

}  // namespace zt::session
