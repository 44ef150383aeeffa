#include "rules/literal_rules.h"

#include "rules/move_list.h"

bool literalIsInCheck(const Problem& problem, int side) {
    auto moves = problem.generateMoves(opponent(side));
    while (!moves->isEmpty()) {
        const auto move = moves->popFront();
        if (problem.cell(move->toRow, move->toCol) == kingCode(side)) return true;
    }
    return false;
}

PositionStatus literalPositionStatus(Problem& problem, int side) {
    const bool inCheck = literalIsInCheck(problem, side);
    auto moves = problem.generateMoves(side);
    while (!moves->isEmpty()) {
        const auto move = moves->popFront();
        problem.makeMove(*move);
        const bool legal = !literalIsInCheck(problem, side);
        problem.unmakeMove(*move);
        if (legal) return Playable;
    }
    return inCheck ? Checkmate : Stalemate;
}
