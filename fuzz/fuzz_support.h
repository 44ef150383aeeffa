#pragma once

#include <string>

#include "model/problem.h"

// Reports a broken invariant and aborts, which libFuzzer records as a crash with its input.
// Unlike assert, it stays armed in builds that define NDEBUG.
[[noreturn]] void invariantBroken(const char* condition, const char* file, int line,
                                  const std::string& detail);

#define FUZZ_REQUIRE(condition, detail)                                                        \
    do {                                                                                       \
        if (!(condition)) invariantBroken(#condition, __FILE__, __LINE__, (detail));           \
    } while (false)

// The board and side to move as a position file the program reads, so that a failing board can
// be replayed with the program itself.
std::string positionFileText(const Problem& problem, int side);
