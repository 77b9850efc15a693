// A benchmark's command line, read before it makes anything: --help (or -h) prints its usage
// and ends it with 0; a wrong one (an option it does not know, a word where a number belongs, a
// word too many) says what is wrong, with the usage, on stderr and ends it with 2.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

inline bool helpAsked(int argc, char** argv, const char* usage) {
    if (argc < 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return false;
    std::fputs(usage, stdout);
    return true;
}

[[noreturn]] inline void wrongUse(const char* program, const std::string& why, const char* usage) {
    const char* slash = std::strrchr(program, '/');
    std::fprintf(stderr, "%s: %s; nothing was run\n", slash ? slash + 1 : program, why.c_str());
    std::fputs(usage, stderr);
    std::exit(2);
}

// Words after the program: at most `most`, none an option (the callers read their own options
// before).
inline void checkWords(int argc, char** argv, int first, int most, const char* usage) {
    for (int i = first; i < argc; ++i)
        if (argv[i][0] == '-') wrongUse(argv[0], std::string("unknown option ") + argv[i], usage);
    if (argc - first > most) wrongUse(argv[0], std::string("a word too many: ") + argv[first + most], usage);
}

// argv[i] as a whole number of at least `least`, or `deflt` when there are fewer words.
inline int number(int argc, char** argv, int i, int deflt, int least, const char* usage) {
    if (i >= argc) return deflt;
    const char* w = argv[i];
    char* end = nullptr;
    const long n = std::strtol(w, &end, 10);
    if (*w < '0' || *w > '9' || *end || n < least || n > 1000000000)
        wrongUse(argv[0], std::string("\"") + w + "\" is no number of " + std::to_string(least) + " or more", usage);
    return int(n);
}

}  // namespace bench
