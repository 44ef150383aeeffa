#pragma once

#include <cstdint>
#include <vector>

#include "model/problem.h"

// A legal move is a generated move after which the mover's own king is not attacked.

// The number of legal move sequences of length `depth` from the current position, `side` to
// move; 1 for depth 0. Leaves the board as it found it.
std::uint64_t countLegalSequences(Problem& problem, int side, int depth);

struct PerftEntry {
    Move move;
    std::uint64_t count;  // legal sequences of length `depth` that start with `move`
};

// One entry per legal move of `side`, in the order the move list serves them. `depth` >= 1.
std::vector<PerftEntry> perftDivide(Problem& problem, int side, int depth);
