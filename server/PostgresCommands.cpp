/*
 * Builds the argument vectors and statement text ztserver feeds to PostgreSQL's programs and
 * openssl, each from the configuration or folder it is given, and reads postmaster.pid to tell
 * when a started server is ready. The functions share only the database and role names; none of
 * them runs anything itself.
 */
#include "PostgresCommands.h"

#include <charconv>
#include <fstream>

namespace zt::server {

std::vector<std::string> InitdbCommand(const ServerConfig &config, const std::string &folder) {
    return {config.binFolder + "/initdb", "--pgdata=" + folder, "--encoding=UTF8", "--locale=C.UTF-8",
            "--auth-local=peer", "--auth-host=scram-sha-256"};
}

std::vector<std::string> SingleUserCommand(const ServerConfig &config, const std::string &folder,
                                           const std::string &database) {
    return {config.binFolder + "/postgres", "--single", "-D", folder, "-c", "exit_on_error=on", database};
}

std::string CreateDatabaseStatements() {
    return std::string("CREATE ROLE ") + kUsersRole + " NOLOGIN;\n" + "CREATE DATABASE " + kDatabaseName + ";\n";
}

std::string ShareDatabaseStatements() {
    return std::string("GRANT USAGE, CREATE ON SCHEMA public TO ") + kUsersRole + ";\n";
}

std::vector<std::string> CertificateCommand(const std::string &opensslProgram, const std::string &folder,
                                            const std::string &hostName) {
    // A P-256 key written without a passphrase (-noenc), so PostgreSQL can load it without asking;
    // 3650 days is the ten years.
    return {opensslProgram, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-noenc",
            "-days", "3650", "-subj", "/CN=" + hostName, "-addext", "subjectAltName=DNS:" + hostName + ",DNS:localhost",
            "-keyout", folder + "/server.key", "-out", folder + "/server.crt"};
}

std::string TlsSettings() {
    // The leading newline puts the block on a line of its own after whatever postgresql.conf ends
    // with.
    return "\n# ztserver: TLS for the workstations, with the certificate made at the first start.\n"
           "ssl = on\n";
}

std::vector<std::string> PostgresCommand(const ServerConfig &config) {
    return {config.binFolder + "/postgres",
            "-D",
            config.dataFolder,
            "-c",
            "listen_addresses=" + config.listenAddress,
            "-c",
            "port=" + std::to_string(config.port),
            "-c",
            "unix_socket_directories=" + QuotedListEntry(config.dataFolder),
            "-c",
            "jit=off",
            // A workstation that vanishes from the network (power cut, cable pulled) would otherwise keep
            // its session, and the record lock it holds, until the system's keepalive gives up after hours.
            "-c",
            "tcp_keepalives_idle=10",
            "-c",
            "tcp_keepalives_interval=5",
            "-c",
            "tcp_keepalives_count=3",
            "-c",
            "tcp_user_timeout=25000"};
}

std::string QuotedListEntry(const std::string &entry) {
    std::string quoted = "\"";
    for (char c : entry) {
        // Doubles each double quote: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool AcceptsConnections(const std::string &dataFolder, pid_t postmaster, std::time_t spawned) {
    std::ifstream in(dataFolder + "/postmaster.pid");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line != std::to_string(postmaster)) return false;
        if (number == 3) {
            long long started = 0;
            const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), started);
            // The leeway is pg_ctl's, for a clock that steps between the two readings.
            if (error != std::errc() || started < static_cast<long long>(spawned) - 2) return false;
        }
        if (number == 8) return line.starts_with("ready");
    }
    return false;
}

}  // namespace zt::server
