#pragma once
// Where the service finds its server program: in its own folder.

#include <string>
#include <string_view>

namespace zt::service {

inline constexpr const char *kServerProgram = "ztserver";
inline constexpr const char *kServerConfigFile = "ztserver.conf";

// The folder of a program path, without a trailing slash; "/" for a program at the root, "" for a bare name.
std::string ServiceFolder(std::string_view programPath);

// The server program's path in that folder.
std::string ServerProgramPath(const std::string &folder);

}  // namespace zt::service
