#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "model/problem.h"
#include "rules/move_list.h"
#include "rules/rule_sets.h"

// Perft over a rule policy (rules/rule_sets.h), chosen by the caller: the counts and the divide
// are written once for every rule set. A legal move is a generated move after which the mover's
// own king is not attacked; the orthodox rules add castling and en passant as the position's
// OrthodoxState allows them, and keep that state up to date.

// The program's own rules visiting the legal moves in the order the move list serves them, the
// order the tool's divide has always been printed in (SimpleRules walks them in generation order).
struct ServedSimpleRules : SimpleRules {
    template <class Visit>
    static void forEachLegalMove(Problem& problem, int side, const Visit& visit) {
        auto moves = problem.generateMoves(side);
        while (!moves->isEmpty()) {
            const auto move = moves->popFront();
            problem.makeMove(*move);
            const bool legal = !problem.isInCheck(side);
            problem.unmakeMove(*move);
            if (legal && visit(*move)) return;
        }
    }
};

namespace perft_detail {

// Calls visit(move) with every legal move of `side` made on the board, in Rules' order.
template <class Rules, class Visit>
void forEachPlayedMove(Problem& problem, int side, const Visit& visit) {
    Rules::forEachLegalMove(problem, side, [&](const Move& legal) {
        Move move = legal;
        const typename Rules::Undo before = Rules::play(problem, move);
        visit(move);
        Rules::undo(problem, move, before);
        return false;
    });
}

}  // namespace perft_detail

// The number of legal move sequences of length `depth` from the current position, `side` to
// move; 1 for depth 0. Leaves the board (and the state) as it found it.
template <class Rules>
std::uint64_t countLegalSequences(Problem& problem, int side, int depth) {
    if (depth <= 0) return 1;
    std::uint64_t total = 0;
    perft_detail::forEachPlayedMove<Rules>(problem, side, [&](const Move&) {
        total += depth == 1 ? 1 : countLegalSequences<Rules>(problem, opponent(side), depth - 1);
    });
    return total;
}

struct PerftEntry {
    Move move;
    std::uint64_t count;  // legal sequences of length `depth` that start with `move`
};

// One entry per legal move of `side`, `depth` >= 1, in the order Rules visits them.
template <class Rules>
std::vector<PerftEntry> perftDivide(Problem& problem, int side, int depth) {
    assert(depth >= 1);
    std::vector<PerftEntry> entries;
    perft_detail::forEachPlayedMove<Rules>(problem, side, [&](const Move& move) {
        entries.push_back({move, countLegalSequences<Rules>(problem, opponent(side), depth - 1)});
    });
    return entries;
}
