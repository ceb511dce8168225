#pragma once
// The size of a bulk benchmark's work, taken from its command line beside Google
// Benchmark's own flags: "--staff 20000" or "--staff=20000". The flag is removed from the
// arguments, so that benchmark::Initialize sees only its own.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velmor::bench {

// The value of `--name N` (or `--name=N`) in the arguments, `fallback` when absent; a
// value that is not a positive whole number ends the program with a message.
inline int takeSizeFlag(int &argc, char **argv, const char *name, int fallback)
{
    const std::string flag = std::string("--") + name;
    int value = fallback;
    for (int i = 1; i < argc;) {
        const char *text = nullptr;
        int used = 0;
        if (flag == argv[i] && i + 1 < argc) {
            text = argv[i + 1];
            used = 2;
        } else if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0 && argv[i][flag.size()] == '=') {
            text = argv[i] + flag.size() + 1;
            used = 1;
        }
        if (!text) {
            ++i;
            continue;
        }
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (*text == '\0' || *end != '\0' || n <= 0 || n > 100000000) {
            std::fprintf(stderr, "%s takes a positive whole number, not \"%s\"\n", flag.c_str(), text);
            std::exit(2);
        }
        value = int(n);
        for (int j = i; j + used <= argc; ++j)
            argv[j] = argv[j + used];
        argc -= used;
    }
    return value;
}

} // namespace velmor::bench
