#pragma once

#include <memory>
#include <string>

#include "model/problem.h"

// A problem loaded, checked and ready to search from tests/fixtures/NAME; a failure fails the test.
std::unique_ptr<Problem> loadForTest(const std::string& name);

// A problem from a board written as FEN piece placement (row 0 first, capitals White, digits
// for runs of empty squares). No position check is made.
std::unique_ptr<Problem> problemFromFen(const std::string& placement, int firstSide = White);

// The board as the eight FEN-style rows, for readable failure messages.
std::string boardAsFen(const Problem& problem);
