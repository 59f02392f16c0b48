#pragma once
// ztserver.conf: "name = value" lines, '#' starts a comment line.
//   data    the folder of the database cluster (relative to the configuration file's folder)
//   listen  the addresses PostgreSQL listens on ("*" for all, "localhost", a comma-separated list)
//   port    the TCP port
//   bindir  optional: the folder of PostgreSQL's programs

#include <stdexcept>
#include <string>
#include <string_view>

namespace zt::server {

struct ServerConfig {
    std::string dataFolder;
    std::string listenAddress;
    int port = 0;
    std::string binFolder;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the file's text; a relative data folder is taken from `baseFolder`, an unset bindir is
// `defaultBinFolder`. Throws ConfigError with the line at fault.
ServerConfig ParseServerConfig(std::string_view text, const std::string &baseFolder,
                               const std::string &defaultBinFolder);

// Reads and parses the file; throws ConfigError when it cannot be read.
ServerConfig LoadServerConfig(const std::string &path, const std::string &defaultBinFolder);

}  // namespace zt::server
