#include "tests/support/move_lists.h"

#include <algorithm>

#include "rules/literal_rules.h"
#include "rules/move_list.h"
#include "rules/orthodox.h"

std::vector<Move> generatedMoves(const Problem& problem, int side) {
    std::vector<Move> moves;
    auto list = problem.generateMoves(side);
    while (!list->isEmpty()) moves.push_back(*list->popFront());
    std::reverse(moves.begin(), moves.end());
    return moves;
}

bool sameMove(const Move& a, const Move& b) {
    return a.fromRow == b.fromRow && a.fromCol == b.fromCol && a.toRow == b.toRow && a.toCol == b.toCol &&
           a.captured == b.captured && a.moved == b.moved && a.placed == b.placed;
}

bool sameMoves(const std::vector<Move>& a, const std::vector<Move>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameMove);
}

std::ostream& operator<<(std::ostream& out, const Move& move) {
    return out << "(" << move.fromRow << "," << move.fromCol << ")->(" << move.toRow << "," << move.toCol
               << ") moved " << move.moved << " captured " << move.captured << " placed " << move.placed;
}

std::ostream& operator<<(std::ostream& out, const std::vector<Move>& moves) {
    out << moves.size() << " moves:";
    for (const Move& move : moves) out << " " << move;
    return out;
}

std::vector<Move> orthodoxLegalMoves(Problem& problem, int side) {
    std::vector<Move> moves;
    orthodox::forEachLegalMove(problem, side, [&](const Move& move) {
        moves.push_back(move);
        return false;
    });
    return moves;
}
