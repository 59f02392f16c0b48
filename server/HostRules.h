#pragma once
// The lines of pg_hba.conf that let the workstations in over the network: one for each entry of the
// networks setting, for the members of the users' group on the office's database, by password. They sit
// between two marker lines, and ztserver writes them anew at every start, so a changed setting holds from
// the next start on; the other lines are the administrator's.

#include <string>
#include <string_view>
#include <vector>

namespace zt::server {

inline constexpr const char *kHostRulesBegin =
    "# Workstations on the network, from \"networks\" in ztserver.conf (ztserver writes these lines at every start):";
inline constexpr const char *kHostRulesEnd = "# End of the lines from ztserver.conf.";

// `hba` with the block of network lines for `networks` in place of the earlier block, or at its end.
std::string WithHostRules(std::string_view hba, const std::vector<std::string> &networks);

// Rewrites pg_hba.conf in `dataFolder` (by a replace of the whole file) when its lines differ; "" or what
// went wrong.
std::string UpdateHostRules(const std::string &dataFolder, const std::vector<std::string> &networks);

}  // namespace zt::server
