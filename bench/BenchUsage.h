#pragma once
// --help and -h: a benchmark prints its usage and stops before it prepares or measures anything.

#include <cstdio>
#include <cstring>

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
