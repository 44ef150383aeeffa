#pragma once

#include "model/problem.h"
#include "rules/position_status.h"

// The check and status tests by their definitions: every legality test generates the opponent's
// moves into a fresh list. Slow, and kept as the reference the fast tests must agree with.
bool literalIsInCheck(const Problem& problem, int side);
PositionStatus literalPositionStatus(Problem& problem, int side);
