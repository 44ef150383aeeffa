#pragma once

#include <string>

#include "model/problem.h"

// Reports a broken invariant and aborts, which libFuzzer records as a crash with its input.
// Unlike assert, it stays armed in builds that define NDEBUG.
[[noreturn]] void invariantBroken(const char* condition, const char* file, int line,
                                  const std::string& detail);

#define FUZZ_REQUIRE(condition, detail)                                              \
    do {                                                                             \
        if (!(condition)) invariantBroken(#condition, __FILE__, __LINE__, (detail)); \
    } while (false)
