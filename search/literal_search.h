#pragma once

#include "model/problem.h"

// The mate search exactly as defined, on heap-allocated move lists and the literal check and
// status tests. Slow; kept as the reference for the fast search and as the benchmark's baseline.
bool literalSearchMate(Problem& problem, int side, int depth);
