/*
 * Reads ztserver.conf, a file of "name = value" lines, into a ServerConfig. LoadServerConfig reads
 * the whole file and resolves its folder; ParseServerConfig walks it line by line into optional
 * slots, so a missing setting and a repeated one can be told apart, then checks the required ones
 * and fills in defaults; NetworkEntry checks and normalizes each entry of the networks list. Every
 * error is a ConfigError, carrying the line number from the parser and the file's path from the
 * loader.
 */
#include "ServerConfig.h"

#include "process/Process.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <arpa/inet.h>

namespace zt::server {

namespace {

std::string_view trimmed(std::string_view s) {
    // Carriage returns are trimmed too, so files with CRLF line ends parse the same; an all-blank
    // string gives an empty view.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

[[noreturn]] void fail(int line, const std::string &what) {
    throw ConfigError("line " + std::to_string(line) + ": " + what);
}

}  // namespace

std::optional<std::string> NetworkEntry(std::string_view entry) {
    // These three keywords pass as written; anything else must be an address with an optional
    // prefix length.
    if (entry == "samenet" || entry == "samehost" || entry == "all") return std::string(entry);
    const auto slash = entry.find('/');
    const std::string address(entry.substr(0, slash));
    unsigned char bytes[16];
    const bool v4 = inet_pton(AF_INET, address.c_str(), bytes) == 1;
    // The address is tried as IPv4 first, then IPv6; bytes is only the parse target and is not
    // read again.
    if (!v4 && inet_pton(AF_INET6, address.c_str(), bytes) != 1) return std::nullopt;
    const int longest = v4 ? 32 : 128;
    int prefix = longest;
    if (slash != std::string_view::npos) {
        const std::string_view digits = entry.substr(slash + 1);
        const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        if (digits.empty() || error != std::errc() || rest != digits.data() + digits.size() || prefix < 0 ||
            prefix > longest)
            return std::nullopt;
    }
    // The address text is kept as written, not masked down to its network.
    return address + '/' + std::to_string(prefix);
}

ServerConfig ParseServerConfig(std::string_view text, const std::string &baseFolder,
                               const std::string &defaultBinFolder) {
    std::optional<std::string> data, listen, bindir;
    std::optional<int> port;
    std::optional<std::vector<std::string>> networks;
    // Editors on other systems put a byte-order mark before the first line; it would hide in the first name.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Blank and comment lines are counted too, so the numbers in errors match an editor's.
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline is still read; after it text is empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        // Only the first equals sign splits, so a value may itself contain one.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) fail(lineNumber, "expected \"name = value\"");
        const std::string name(trimmed(line.substr(0, equals)));
        const std::string value(trimmed(line.substr(equals + 1)));
        if (value.empty()) fail(lineNumber, "no value for \"" + name + "\"");
        std::optional<std::string> *target = name == "data"     ? &data
                                             : name == "listen" ? &listen
                                             : name == "bindir" ? &bindir
                                                                : nullptr;
        if (name == "port") {
            int number = 0;
            const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            // The whole value must be the number: "5432x" and "0" are refused.
            if (error != std::errc() || rest != value.data() + value.size() || number < 1 || number > 65535)
                fail(lineNumber, "the port must be a number from 1 to 65535, not \"" + value + "\"");
            // The value is checked before the repeat, so a bad second value is reported as bad
            // rather than as repeated.
            if (port) fail(lineNumber, "\"port\" is set twice");
            port = number;
            continue;
        }
        if (name == "networks") {
            if (networks) fail(lineNumber, "\"networks\" is set twice");
            networks.emplace();
            std::string_view rest = value;
            while (!rest.empty()) {
                const auto end = rest.find_first_of(", \t");
                const std::string_view entry = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                if (entry.empty()) continue;
                std::optional<std::string> network = NetworkEntry(entry);
                if (!network)
                    fail(lineNumber, "\"" + std::string(entry) + "\" is not a network: name samenet, samehost, " +
                                         "all, or addresses such as 192.168.1.0/24");
                networks->push_back(*network);
            }
            // A value of separators alone, such as ",", yields no entry and fails here.
            if (networks->empty()) fail(lineNumber, "no value for \"networks\"");
            continue;
        }
        if (!target) fail(lineNumber, "unknown setting \"" + name + "\"");
        if (*target) fail(lineNumber, "\"" + name + "\" is set twice");
        *target = value;
    }
    // data, listen and port are required; networks falls back to samenet and bindir to the given
    // default.
    if (!data) throw ConfigError("no data folder (\"data = ...\")");
    if (!listen) throw ConfigError("no listen address (\"listen = ...\")");
    if (!port) throw ConfigError("no port (\"port = ...\")");

    ServerConfig config;
    std::filesystem::path dataPath(*data);
    // A relative data folder is taken from the config file's folder.
    if (dataPath.is_relative()) dataPath = std::filesystem::path(baseFolder) / dataPath;
    config.dataFolder = dataPath.lexically_normal().string();
    // lexically_normal keeps a trailing slash, so it is dropped unless the path is the root: base
    // /etc/zt with data ../db/ gives /etc/db/ and then /etc/db.
    if (config.dataFolder.size() > 1 && config.dataFolder.ends_with('/')) config.dataFolder.pop_back();
    config.listenAddress = *listen;
    config.port = *port;
    config.networks = networks ? *networks : std::vector<std::string>{"samenet"};
    config.binFolder = bindir ? *bindir : defaultBinFolder;
    return config;
}

ServerConfig LoadServerConfig(const std::string &path, const std::string &defaultBinFolder) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConfigError("cannot read " + path + ": " + process::ErrorText(errno));
    std::ostringstream text;
    text << in.rdbuf();
    // Through a link, the folder is that of the file itself.
    std::error_code ec;
    // When canonical fails, absolute joins the path to the current folder without following links.
    std::filesystem::path absolute = std::filesystem::canonical(path, ec);
    if (ec) absolute = std::filesystem::absolute(path);
    try {
        return ParseServerConfig(text.str(), absolute.parent_path().string(), defaultBinFolder);
    } catch (const ConfigError &e) {
        // Errors then read as "path, line N: ..."; those thrown without a line number get the path
        // alone.
        throw ConfigError(path + ", " + e.what());
    }
}

}  // namespace zt::server
