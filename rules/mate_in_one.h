#pragma once

#include <vector>

#include "model/problem.h"

// Whether some legal move of `side` checkmates the opponent. At most one king per colour.
bool hasMateInOne(Problem& problem, int side);

// Every legal move of `side` that checkmates the opponent, in generation order. At most one king
// per colour. The board is left as it was found.
std::vector<Move> mateInOneMoves(Problem& problem, int side);
