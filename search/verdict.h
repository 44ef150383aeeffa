#pragma once

#include <string>

// The depth the verdict speaks of: White's second move.
constexpr int VerdictMoves = 2;

// The result line for a search answer and the uncertain flag, without its line end.
std::string verdictLine(bool mates, bool uncertain);
