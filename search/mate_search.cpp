// The mate search of the program (being rewritten to prove the answer in an order of its own).
#include "model/problem.h"
#include "search/replay_search.h"

bool Problem::searchMate(int side, int depth) { return replaySearchMate(*this, side, depth); }
