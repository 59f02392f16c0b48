/*
 * Splits a program path at its last slash to find its folder, and joins a folder with the server
 * program's name.
 */
#include "ServiceFolder.h"

namespace zt::service {

std::string ServiceFolder(std::string_view programPath) {
    const auto slash = programPath.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(programPath.substr(0, slash));
}

std::string ServerProgramPath(const std::string &folder) {
    // An empty folder gives the bare "ztserver", and "/" gives "/ztserver", with no doubled slash.
    if (folder.empty() || folder.ends_with('/')) return folder + kServerProgram;
    return folder + '/' + kServerProgram;
}

}  // namespace zt::service
