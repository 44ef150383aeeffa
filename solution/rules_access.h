#pragma once

#include <vector>

#include "model/problem.h"
#include "rules/legality.h"
#include "rules/literal_rules.h"
#include "rules/mate_in_one.h"
#include "rules/move_list.h"
#include "search/literal_search.h"

// The only calls the solution tree makes into the rules, in two flavours with the same answers:
// FastRules for the program, LiteralRules built straight from the definitions as their oracle.
// Each offers: the legal moves of a side (all of them, or one at a time until the caller has
// seen enough), whether a side is in check, whether a side has a mate in one, the list of its
// mating moves, the mate search the verdict comes from, and playing and taking back a move. The
// tree sorts what it keeps, so the order in which moves come out does not matter. OrthodoxRules
// (solution/orthodox_rules.h) offers the same with castling and en passant.

// The moves that Rules::forEachLegalMove visits, in its order.
template <class Rules>
std::vector<Move> collectLegalMoves(Problem& problem, int side) {
    std::vector<Move> moves;
    Rules::forEachLegalMove(problem, side, [&](const Move& move) {
        moves.push_back(move);
        return false;
    });
    return moves;
}

struct FastRules {
    // Calls visit(move) for each legal move of `side` until visit returns true; the board is as
    // it was during each visit.
    template <class Visit>
    static void forEachLegalMove(Problem& problem, int side, const Visit& visit) {
        ::forEachLegalMove(problem, side, [&](const Move& move) { return visit(move); });
    }

    static std::vector<Move> legalMoves(Problem& problem, int side) {
        return collectLegalMoves<FastRules>(problem, side);
    }

    static bool isInCheck(const Problem& problem, int side) { return problem.isInCheck(side); }
    static bool hasMateInOne(Problem& problem, int side) { return ::hasMateInOne(problem, side); }
    static std::vector<Move> mateInOneMoves(Problem& problem, int side) {
        return ::mateInOneMoves(problem, side);
    }
    static bool searchMate(Problem& problem, int side, int depth) { return problem.searchMate(side, depth); }

    // Two squares, and no state: these rules have neither castling nor en passant.
    static OrthodoxState play(Problem& problem, Move& move) {
        problem.makeMove(move);
        return {};
    }
    static void undo(Problem& problem, const Move& move, const OrthodoxState&) { problem.unmakeMove(move); }
};

// Every test by its definition: moves from heap lists, every legality test generating all of the
// opponent's moves.
struct LiteralRules {
    static std::vector<Move> legalMoves(Problem& problem, int side) {
        std::vector<Move> moves;
        auto list = problem.generateMoves(side);
        while (!list->isEmpty()) {
            const auto move = list->popFront();
            problem.makeMove(*move);
            const bool legal = !literalIsInCheck(problem, side);
            problem.unmakeMove(*move);
            if (legal) moves.push_back(*move);
        }
        return moves;
    }

    template <class Visit>
    static void forEachLegalMove(Problem& problem, int side, const Visit& visit) {
        for (const Move& move : legalMoves(problem, side)) {
            if (visit(move)) return;
        }
    }

    static bool isInCheck(const Problem& problem, int side) { return literalIsInCheck(problem, side); }
    static std::vector<Move> mateInOneMoves(Problem& problem, int side) {
        return literalMateInOneMoves(problem, side);
    }
    static bool hasMateInOne(Problem& problem, int side) { return !mateInOneMoves(problem, side).empty(); }
    static bool searchMate(Problem& problem, int side, int depth) {
        return literalSearchMate(problem, side, depth);
    }
    static OrthodoxState play(Problem& problem, Move& move) { return FastRules::play(problem, move); }
    static void undo(Problem& problem, const Move& move, const OrthodoxState& before) {
        FastRules::undo(problem, move, before);
    }
};
