/*
 * Counts legal move sequences by playing them out on one shared board. Both counters walk the
 * moves through forEachPlayedMove, which picks the rule set and calls back while the move stands
 * on the board, so the recursion continues from there. Each move is taken back before the next is
 * tried.
 */
#include "tools/perft.h"

#include <cassert>

#include "rules/move_list.h"
#include "rules/orthodox.h"

namespace {

// Calls visit(move) with every legal move of `side` made on the board, in serving order.
template <class Visit>
void forEachSimpleMove(Problem& problem, int side, Visit&& visit) {
    auto moves = problem.generateMoves(side);
    while (!moves->isEmpty()) {
        const auto move = moves->popFront();
        problem.makeMove(*move);
        // Legality shows only once the move is made; an illegal one is still unmade below.
        if (!problem.isInCheck(side)) visit(*move);
        problem.unmakeMove(*move);
    }
}

// The same with the orthodox rules.
template <class Visit>
void forEachOrthodoxMove(Problem& problem, int side, Visit&& visit) {
    orthodox::forEachLegalMove(problem, side, [&](const Move& legal) {
        Move move = legal;
        const OrthodoxState before = orthodox::play(problem, move);
        visit(move);
        orthodox::undo(problem, move, before);
        return false;
    });
}

template <class Visit>
void forEachPlayedMove(Problem& problem, int side, RuleSet rules, Visit&& visit) {
    if (rules == RuleSet::Orthodox) {
        forEachOrthodoxMove(problem, side, visit);
    } else {
        forEachSimpleMove(problem, side, visit);
    }
}

}  // namespace

std::uint64_t countLegalSequences(Problem& problem, int side, int depth, RuleSet rules) {
    if (depth <= 0) return 1;
    // A side without a legal move leaves this at 0, so lines ending before full depth are not
    // counted.
    std::uint64_t total = 0;
    forEachPlayedMove(problem, side, rules, [&](const Move&) {
        total += depth == 1 ? 1 : countLegalSequences(problem, opponent(side), depth - 1, rules);
    });
    return total;
}

std::vector<PerftEntry> perftDivide(Problem& problem, int side, int depth, RuleSet rules) {
    assert(depth >= 1);
    std::vector<PerftEntry> entries;
    forEachPlayedMove(problem, side, rules, [&](const Move& move) {
        // At depth 1 the inner call gets 0 and returns 1.
        entries.push_back({move, countLegalSequences(problem, opponent(side), depth - 1, rules)});
    });
    return entries;
}
