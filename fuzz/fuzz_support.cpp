/*
 * Prints a broken invariant's place, condition and detail to stderr, then aborts the process.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

void invariantBroken(const char* condition, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n%s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    std::abort();
}
