#pragma once

#include <vector>

#include "model/problem.h"
#include "rules/move_generator.h"
#include "rules/literal_rules.h"
#include "rules/move_list.h"
#include "rules/position_status.h"

// The only calls the solution tree makes into the rules, in two flavours with the same answers:
// FastRules for the program, LiteralRules built straight from the definitions as their oracle.
// Each offers: the legal moves of a side, whether a side is in check, whether a side has a mate
// in one, and the list of its mating moves. The tree sorts what it keeps, so the order in which
// moves come out does not matter.

struct FastRules {
    static std::vector<Move> legalMoves(Problem& problem, int side) {
        std::vector<Move> moves;
        forEachPseudoLegalMove(problem, side, [&](const Move& generated) { moves.push_back(generated); });
        std::erase_if(moves, [&](Move& move) {
            problem.makeMove(move);
            const bool illegal = problem.isInCheck(side);
            problem.unmakeMove(move);
            return illegal;
        });
        return moves;
    }

    static bool isInCheck(const Problem& problem, int side) { return problem.isInCheck(side); }

    // Calls visit(move) for each move of `side` that checkmates, until visit returns true. A mate
    // must give check, so the costly status test runs only for checking moves.
    template <class Visit>
    static void forEachMate(Problem& problem, int side, const Visit& visit) {
        std::vector<Move> moves;
        forEachPseudoLegalMove(problem, side, [&](const Move& generated) { moves.push_back(generated); });
        for (Move& move : moves) {
            problem.makeMove(move);
            const bool mates = problem.isInCheck(opponent(side)) && !problem.isInCheck(side) &&
                               problem.positionStatus(opponent(side)) == Checkmate;
            problem.unmakeMove(move);
            if (mates && visit(move)) return;
        }
    }

    static bool hasMateInOne(Problem& problem, int side) {
        bool found = false;
        forEachMate(problem, side, [&](const Move&) { return found = true; });
        return found;
    }

    static std::vector<Move> mateInOneMoves(Problem& problem, int side) {
        std::vector<Move> mates;
        forEachMate(problem, side, [&](const Move& move) {
            mates.push_back(move);
            return false;
        });
        return mates;
    }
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

    static bool isInCheck(const Problem& problem, int side) { return literalIsInCheck(problem, side); }

    static std::vector<Move> mateInOneMoves(Problem& problem, int side) {
        std::vector<Move> mates;
        for (Move move : legalMoves(problem, side)) {
            problem.makeMove(move);
            const bool mated = literalPositionStatus(problem, opponent(side)) == Checkmate;
            problem.unmakeMove(move);
            if (mated) mates.push_back(move);
        }
        return mates;
    }

    static bool hasMateInOne(Problem& problem, int side) { return !mateInOneMoves(problem, side).empty(); }
};
