#pragma once
// ztserver: brings up PostgreSQL for the office's database. On its first start (one at a time for a data
// folder) it creates the cluster with a self-signed certificate and TLS on, the group role
// "zentary_users" of the office's logins and the database "zentary", in which that group may create
// tables. At every start it writes pg_hba.conf anew with the service's lines alone; then it runs PostgreSQL
// in the foreground, turns a quit request (SIGTERM, SIGINT), or its own end, into PostgreSQL's fast
// shutdown and ends with PostgreSQL's exit status. An end of PostgreSQL that nobody asked for is told in
// one line on standard error (the journal under systemd).

namespace zt::server {

// Exit statuses of ztserver's own failures (those of sysexits.h).
inline constexpr int kExitUsage = 64;
inline constexpr int kExitConfig = 78;

int RunServer(int argc, char **argv);

}  // namespace zt::server
