/*
 * Fills a new board with Empty, because a zeroed cell would read as a white pawn.
 */
#include "model/problem.h"

#include <algorithm>

Problem::Problem() : board(std::make_unique<int[]>(CellCount)) { std::fill_n(board.get(), CellCount, Empty); }

Problem::~Problem() = default;
