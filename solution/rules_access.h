#pragma once

#include <vector>

#include "model/problem.h"
#include "rules/attack.h"
#include "rules/move_generator.h"
#include "rules/literal_rules.h"
#include "rules/move_list.h"
#include "rules/position_status.h"
#include "search/literal_search.h"

// The only calls the solution tree makes into the rules, in two flavours with the same answers:
// FastRules for the program, LiteralRules built straight from the definitions as their oracle.
// Each offers: the legal moves of a side, whether a side is in check, whether a side has a mate
// in one, the list of its mating moves, and the mate search the verdict comes from. The tree sorts what it keeps, so the order in which
// moves come out does not matter.

struct FastRules {
    // Calls visit(move) for each legal move of `side` until visit returns true; the board is as it
    // was during each visit.
    template <class Visit>
    static void forEachLegalMove(Problem& problem, int side, const Visit& visit) {
        const KingSafety safety(problem, side);
        forEachPseudoLegalMoveUntil(problem, side, -1, [&](const Move& generated) {
            Move move = generated;
            return safety.keepsKingSafe(problem, move) && visit(move);
        });
    }

    static std::vector<Move> legalMoves(Problem& problem, int side) {
        std::vector<Move> moves;
        forEachLegalMove(problem, side, [&](const Move& move) {
            moves.push_back(move);
            return false;
        });
        return moves;
    }

    static bool isInCheck(const Problem& problem, int side) { return problem.isInCheck(side); }

    // dvojtazka's own search, for the verdict.
    static bool searchMate(Problem& problem, int side, int depth) { return problem.searchMate(side, depth); }

    // Calls visit(move) for each move of `side` that checkmates, until visit returns true.
    template <class Visit>
    static void forEachMate(Problem& problem, int side, const Visit& visit) {
        const int enemy = opponent(side);
        const int enemyKing = kingSquare(problem, enemy);
        if (enemyKing < 0) return;
        const KingSafety safety(problem, side);
        const int* board = problem.board.get();
        // Only a piece arriving on a line or a jump from the enemy king, or one leaving such a
        // line, can give check; an enemy king in check already (a position set up that way) may
        // stay in check after any move.
        const bool enemyInCheck = isAttacked(board, enemyKing, side);
        const SquareSet reach = reachTables.lineOrJump[static_cast<std::size_t>(enemyKing)];
        // The generator reads the board again after each visit, so each move is unmade first.
        forEachPseudoLegalMoveUntil(problem, side, -1, [&](const Move& generated) {
            const SquareSet touched = squareBit(cellIndex(generated.fromRow, generated.fromCol)) |
                                      squareBit(cellIndex(generated.toRow, generated.toCol));
            if (!enemyInCheck && (touched & reach) == 0) return false;
            Move move = generated;
            if (!safety.keepsKingSafe(problem, move)) return false;
            problem.makeMove(move);
            const bool mates = isAttacked(board, enemyKing, side) && !hasLegalMove(problem, enemy);
            problem.unmakeMove(move);
            return mates && visit(move);
        });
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

private:
    // Whether a move leaves its own king attacked, tested only where it could: a side not in check
    // exposes its king only by moving the king or by leaving a line from it.
    class KingSafety {
    public:
        KingSafety(const Problem& problem, int side) : side_(side) {
            const int* board = problem.board.get();
            king_ = kingSquare(problem, side);
            if (king_ < 0) return;
            inCheck_ = isAttacked(board, king_, opponent(side));
            lines_ = reachTables.lines[static_cast<std::size_t>(king_)];
        }

        bool keepsKingSafe(Problem& problem, Move& move) const {
            if (king_ < 0) return true;
            const bool kingMoves = pieceType(move.moved) == King;
            if (!inCheck_ && !kingMoves && (lines_ & squareBit(cellIndex(move.fromRow, move.fromCol))) == 0) return true;
            problem.makeMove(move);
            const bool safe =
                !isAttacked(problem.board.get(), kingMoves ? cellIndex(move.toRow, move.toCol) : king_, opponent(side_));
            problem.unmakeMove(move);
            return safe;
        }

    private:
        int side_;
        int king_ = -1;
        bool inCheck_ = false;
        SquareSet lines_ = 0;
    };

    static int kingSquare(const Problem& problem, int side) {
        const int* board = problem.board.get();
        for (int index = 0; index < CellCount; ++index) {
            if (board[index] == kingCode(side)) return index;
        }
        return -1;
    }

    // The pseudo-legal moves of `side` in generation order, leaving out the piece on `skipped`,
    // until visit returns true. Stops between one piece's moves and the next.
    template <class Visit>
    static void forEachPseudoLegalMoveUntil(const Problem& problem, int side, int skipped, const Visit& visit) {
        bool stopped = false;
        const auto push = [&](const Move& move) {
            if (!stopped) stopped = visit(move);
        };
        for (int index = 0; index < CellCount && !stopped; ++index) {
            const int code = problem.board[index];
            if (code == Empty || pieceColour(code) != side || index == skipped) continue;
            pieceMovesFrom(problem, index, code, push);
        }
    }

    template <class Push>
    static void pieceMovesFrom(const Problem& problem, int index, int code, Push& push) {
        if (pieceType(code) == Pawn) {
            generator_detail::pawnMoves(problem, index / BoardSize, index % BoardSize, code, push);
        } else {
            generator_detail::pieceMoves(problem, index / BoardSize, index % BoardSize, code, push);
        }
    }

    // Asked mostly of a side in check, which most often escapes by a king move: those go first.
    static bool hasLegalMove(Problem& problem, int side) {
        const KingSafety safety(problem, side);
        const int king = kingSquare(problem, side);
        bool found = false;
        if (king >= 0) {
            const auto tryMove = [&](const Move& generated) {
                Move move = generated;
                found = found || safety.keepsKingSafe(problem, move);
            };
            pieceMovesFrom(problem, king, kingCode(side), tryMove);
            if (found) return true;
        }
        forEachPseudoLegalMoveUntil(problem, side, king, [&](const Move& generated) {
            Move move = generated;
            return found = safety.keepsKingSafe(problem, move);
        });
        return found;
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

    static bool searchMate(Problem& problem, int side, int depth) { return literalSearchMate(problem, side, depth); }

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

    template <class Visit>
    static void forEachLegalMove(Problem& problem, int side, const Visit& visit) {
        for (const Move& move : legalMoves(problem, side)) {
            if (visit(move)) return;
        }
    }
};
