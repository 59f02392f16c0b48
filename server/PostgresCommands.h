#pragma once
// The PostgreSQL command lines ztserver runs, as argument vectors.

#include "ServerConfig.h"

#include <string>
#include <vector>

namespace zt::server {

inline constexpr const char *kDatabaseName = "zentary";

// A new cluster in `folder`: UTF-8; local connections by the operating system's user name, network
// connections by password, so nobody reaches the database unchecked.
std::vector<std::string> InitdbCommand(const ServerConfig &config, const std::string &folder);

// PostgreSQL alone on the new cluster in `folder`, reading statements from standard input; any error ends it
// with a failure status.
std::vector<std::string> SingleUserCommand(const ServerConfig &config, const std::string &folder);
std::string CreateDatabaseStatement();

// The server in the foreground on the configured addresses and port, its local socket in the data folder.
std::vector<std::string> PostgresCommand(const ServerConfig &config);

// A folder as one entry of PostgreSQL's list of socket folders.
std::string QuotedListEntry(const std::string &entry);

}  // namespace zt::server
