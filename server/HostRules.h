#pragma once
// pg_hba.conf, which ztserver writes anew at every start: only the service's own lines. The service's own
// user over the local socket, and the members of the users' group on the office's database, by password
// and over TLS only, from each entry of the networks setting. Nothing else: initdb's lines would let any
// login on the server machine in, and a workstation could talk to the server unencrypted.

#include <string>
#include <vector>

namespace zt::server {

// The whole file for the service's user `serviceUser` (the cluster's superuser) and `networks`.
std::string HostRules(const std::string &serviceUser, const std::vector<std::string> &networks);

// Replaces pg_hba.conf in `dataFolder` (by a replace of the whole file) when it holds anything else; "" or
// what went wrong.
std::string UpdateHostRules(const std::string &dataFolder, const std::string &serviceUser,
                            const std::vector<std::string> &networks);

}  // namespace zt::server
