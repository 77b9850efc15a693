// A benchmark's --help: its usage, and nothing run.
#pragma once

#include <cstdio>
#include <cstring>

namespace bench {

inline bool helpAsked(int argc, char** argv, const char* usage) {
    if (argc < 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return false;
    std::fputs(usage, stdout);
    return true;
}

}  // namespace bench
