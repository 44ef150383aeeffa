#include "tools/perft.h"

#include <cassert>

#include "rules/move_list.h"

namespace {

// Calls visit(move) with every legal move of `side` made on the board, in serving order.
template <class Visit>
void forEachLegalMove(Problem& problem, int side, Visit&& visit) {
    auto moves = problem.generateMoves(side);
    while (!moves->isEmpty()) {
        const auto move = moves->popFront();
        problem.makeMove(*move);
        if (!problem.isInCheck(side)) visit(*move);
        problem.unmakeMove(*move);
    }
}

}  // namespace

std::uint64_t countLegalSequences(Problem& problem, int side, int depth) {
    if (depth <= 0) return 1;
    std::uint64_t total = 0;
    forEachLegalMove(problem, side, [&](const Move&) {
        total += depth == 1 ? 1 : countLegalSequences(problem, opponent(side), depth - 1);
    });
    return total;
}

std::vector<PerftEntry> perftDivide(Problem& problem, int side, int depth) {
    assert(depth >= 1);
    std::vector<PerftEntry> entries;
    forEachLegalMove(problem, side, [&](const Move& move) {
        entries.push_back({move, countLegalSequences(problem, opponent(side), depth - 1)});
    });
    return entries;
}
