#pragma once
// The command lines ztserver runs, as argument vectors: PostgreSQL's programs, and openssl for the
// cluster's certificate.

#include "ServerConfig.h"

#include <ctime>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zt::server {

inline constexpr const char *kDatabaseName = "zentary";
// The group of the logins that use the office database (the client grants its tables to it as well). Each
// workstation's login is made a member; the role itself cannot log in.
inline constexpr const char *kUsersRole = "zentary_users";

// A new cluster in `folder`: UTF-8; local connections by the operating system's user name, network
// connections by password, so nobody reaches the database unchecked.
std::vector<std::string> InitdbCommand(const ServerConfig &config, const std::string &folder);

// PostgreSQL alone on the new cluster in `folder`, connected to `database` and reading statements from
// standard input, one a line; any error ends it with a failure status.
std::vector<std::string> SingleUserCommand(const ServerConfig &config, const std::string &folder,
                                           const std::string &database);
// On template1: the users' group and the database.
std::string CreateDatabaseStatements();
// On the new database: its users may create tables in schema public, which PostgreSQL leaves to the
// database's owner alone.
std::string ShareDatabaseStatements();

// A self-signed certificate for the server named `hostName` (and localhost), with its key, as PostgreSQL
// looks for them in the cluster's folder: server.crt and server.key. Ten years, so that the copies the
// workstations hold to check the server by stay good.
std::vector<std::string> CertificateCommand(const std::string &opensslProgram, const std::string &folder,
                                            const std::string &hostName);
// What the new cluster's postgresql.conf gets in addition: TLS on, with that certificate.
std::string TlsSettings();

// The server in the foreground on the configured addresses and port, its local socket in the data folder,
// without JIT compilation (the service's unit forbids memory that is writable and executable at once).
std::vector<std::string> PostgresCommand(const ServerConfig &config);

// PostgreSQL accepts connections: the data folder's postmaster.pid names the postmaster, says "ready" and
// was written by a postmaster started no earlier than the clock read just before it was `spawned`, as
// pg_ctl waits for. A file left by an unclean end may name a pid that has since been given to ours.
bool AcceptsConnections(const std::string &dataFolder, pid_t postmaster, std::time_t spawned);

// A folder as one entry of PostgreSQL's list of socket folders.
std::string QuotedListEntry(const std::string &entry);

}  // namespace zt::server
