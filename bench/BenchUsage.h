#pragma once
// A benchmark's command line. --help and -h print the usage and stop before anything is prepared or
// measured. A word the benchmark does not know, or a number outside its range, prints what was wrong and
// the usage and stops with status 2: a run of minutes on a mistyped option measures nothing anyone asked for.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// The exit status of a wrong command line.
constexpr int kUsageStatus = 2;

// True when the arguments ask for the usage, which has then been printed to standard output.
inline bool AnswersHelp(int argc, char **argv, const char *usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: %s\n", usage);
            return true;
        }
    }
    return false;
}

// Prints what was wrong (when not said already) and the usage to standard error; returns the status to end with.
inline int UsageError(const char *usage, const std::string &what) {
    if (!what.empty()) std::fprintf(stderr, "%s\n", what.c_str());
    std::fprintf(stderr, "usage: %s\n", usage);
    return kUsageStatus;
}

// The whole of text as a decimal number from low to high; nothing for anything else ("abc", "5s", "", a
// number out of the range).
inline std::optional<int> NumberArgument(const char *text, int low, int high) {
    if (!text || !*text || std::strchr(" \t\n+", *text)) return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno || *end || value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

// The number of the option or argument `name`, or the message that says why text is not one.
inline std::optional<int> NumberArgument(const char *name, const char *text, int low, int high, std::string &error) {
    std::optional<int> value = NumberArgument(text, low, high);
    if (!value)
        error = std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + (text ? std::string(", not \"") + text + "\"" : std::string(", and none is given"));
    return value;
}
