#pragma once

#include <cstdint>
#include <vector>

#include "model/problem.h"
#include "rules/rule_set.h"

// A legal move is a generated move after which the mover's own king is not attacked. The
// program's own rules generate their moves into a list; the orthodox ones add castling and en
// passant as the position's OrthodoxState allows them, and keep that state up to date.

// The number of legal move sequences of length `depth` from the current position, `side` to
// move; 1 for depth 0. Leaves the board (and the state) as it found it.
std::uint64_t countLegalSequences(Problem& problem, int side, int depth, RuleSet rules = RuleSet::Simple);

struct PerftEntry {
    Move move;
    std::uint64_t count;  // legal sequences of length `depth` that start with `move`
};

// One entry per legal move of `side`, `depth` >= 1: with the program's own rules in the order the
// move list serves them, with the orthodox rules in orthodox::forEachLegalMove's order.
std::vector<PerftEntry> perftDivide(Problem& problem, int side, int depth, RuleSet rules = RuleSet::Simple);
