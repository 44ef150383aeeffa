#pragma once

#include <vector>

#include "model/problem.h"
#include "rules/orthodox.h"
#include "solution/rules_access.h"

// The orthodox rules through the same interface as FastRules (solution/rules_access.h): castling
// and en passant as the problem's OrthodoxState allows them, every move played with the state.
// It has no mate search: the verdict stays dvojtazka's, from FastRules' search (solution.cpp).
struct OrthodoxRules {
    template <class Visit>
    static void forEachLegalMove(Problem& problem, int side, const Visit& visit) {
        orthodox::forEachLegalMove(problem, side, [&](const Move& move) { return visit(move); });
    }

    static std::vector<Move> legalMoves(Problem& problem, int side) {
        return collectLegalMoves<OrthodoxRules>(problem, side);
    }

    static bool isInCheck(const Problem& problem, int side) { return orthodox::isInCheck(problem, side); }
    static bool hasMateInOne(Problem& problem, int side) { return orthodox::hasMateInOne(problem, side); }
    static std::vector<Move> mateInOneMoves(Problem& problem, int side) {
        return orthodox::mateInOneMoves(problem, side);
    }

    static OrthodoxState play(Problem& problem, Move& move) { return orthodox::play(problem, move); }
    static void undo(Problem& problem, const Move& move, const OrthodoxState& before) {
        orthodox::undo(problem, move, before);
    }
};
