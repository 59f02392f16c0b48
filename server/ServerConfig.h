#pragma once
// ztserver.conf: "name = value" lines, '#' starts a comment line.
//   data    the folder of the database cluster (relative to the folder of the configuration file, the
//           file a link leads to)
//   listen  the addresses PostgreSQL listens on ("*" for all, "localhost", a comma-separated list)
//   port    the TCP port
//   networks  optional: where the workstations may connect from, a list of "samenet", "samehost", "all"
//          and addresses with an optional /prefix, separated by commas or blanks; "samenet" when unset
//   bindir  optional: the folder of PostgreSQL's programs

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zt::server {

struct ServerConfig {
    std::string dataFolder;
    std::string listenAddress;
    int port = 0;
    std::vector<std::string> networks;  // each as pg_hba.conf names it, an address always with its prefix
    std::string binFolder;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of the networks setting as pg_hba.conf names it ("10.0.0.7" becomes "10.0.0.7/32"); nothing
// when it is none of the forms the setting takes.
std::optional<std::string> NetworkEntry(std::string_view entry);

// Parses the file's text; a relative data folder is taken from `baseFolder`, an unset bindir is
// `defaultBinFolder`. Throws ConfigError with the line at fault.
ServerConfig ParseServerConfig(std::string_view text, const std::string &baseFolder,
                               const std::string &defaultBinFolder);

// Reads and parses the file; throws ConfigError when it cannot be read.
ServerConfig LoadServerConfig(const std::string &path, const std::string &defaultBinFolder);

}  // namespace zt::server
