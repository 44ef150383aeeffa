#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "model/problem.h"
#include "rules/attack.h"
#include "rules/move_generator.h"

// For each piece type, the squares from which such a piece of the attacking colour would attack
// a king, with the board as it stands. A king gives no check, so its entry stays empty.
struct CheckSquares {
    std::array<SquareSet, King + 1> byType{};
};

// The pieces attacking a king, and the squares where another piece of the king's colour could
// capture or block them: meaningful when there is exactly one.
struct CheckingPieces {
    int count = 0;
    SquareSet stops = 0;
};

// The fast rules on one Problem's board. Moves played through it keep the square of each colour's
// king up to date, so that check is found by looking outward from the king. The board holds at
// most one king per colour. A king can be taken, but only by the first move of a position whose
// side not to move is in check; a side without a king is never in check, as with the literal
// tests, so all its moves are legal and it cannot be mated.
class TrackedBoard {
public:
    explicit TrackedBoard(Problem& problem) : problem_(problem), board_(problem.board.get()) {
        [[maybe_unused]] int kings[2] = {0, 0};
        for (int index = 0; index < CellCount; ++index) {
            for (const int colour : {White, Black}) {
                if (board_[index] != kingCode(colour)) continue;
                king_[colour] = index;
                ++kings[colour];
            }
        }
        assert(kings[White] <= 1 && kings[Black] <= 1);
    }

    // The square of the king of `side`, -1 when it has none.
    int kingSquare(int side) const { return king_[side]; }

    void play(Move& move) {
        problem_.makeMove(move);
        if (pieceType(move.moved) == King) king_[pieceColour(move.moved)] = cellIndex(move.toRow, move.toCol);
        if (move.captured != Empty && pieceType(move.captured) == King) king_[pieceColour(move.captured)] = -1;
    }

    // Must get the move played last.
    void undo(const Move& move) {
        problem_.unmakeMove(move);
        if (pieceType(move.moved) == King) king_[pieceColour(move.moved)] = cellIndex(move.fromRow, move.fromCol);
        if (move.captured != Empty && pieceType(move.captured) == King) {
            king_[pieceColour(move.captured)] = cellIndex(move.toRow, move.toCol);
        }
    }

    bool kingAttacked(int side) const { return king_[side] >= 0 && isAttacked(board_, king_[side], opponent(side)); }

    // Whether the move of `side` just played left its king unattacked, given whether that king
    // was in check before. A king that was safe before can only be exposed by its own move or by
    // a piece leaving one of its lines.
    bool isLegal(const Move& move, int side, bool wasInCheck) const {
        if (king_[side] < 0) return true;
        const bool mayExpose = wasInCheck || pieceType(move.moved) == King ||
                               (reachTables.lines[static_cast<std::size_t>(king_[side])] &
                                squareBit(cellIndex(move.fromRow, move.fromCol))) != 0;
        return !mayExpose || !kingAttacked(side);
    }

    // The squares from which each kind of piece of the opponent of `side` would check the king of
    // `side`; all empty when `side` has no king.
    CheckSquares checkSquares(int side) const {
        CheckSquares checks;
        const int kingIndex = king_[side];
        if (kingIndex < 0) return checks;
        const int row = kingIndex / BoardSize;
        const int col = kingIndex % BoardSize;
        SquareSet orthogonal = 0;
        SquareSet diagonal = 0;
        for (std::size_t k = 0; k < 8; ++k) (k < 4 ? orthogonal : diagonal) |= lineUpToFirstPiece(kingIndex, k);
        SquareSet pawns = 0;
        const int pawnRow = row - pawnStep(opponent(side));
        for (const int pawnCol : {col - 1, col + 1}) {
            if (onBoard(pawnRow, pawnCol)) pawns |= squareBit(cellIndex(pawnRow, pawnCol));
        }
        const auto at = static_cast<std::size_t>(kingIndex);
        checks.byType[Pawn] = pawns;
        checks.byType[Rook] = orthogonal;
        checks.byType[Knight] = reachTables.lineOrJump[at] & ~reachTables.lines[at];
        checks.byType[Bishop] = diagonal;
        checks.byType[Queen] = orthogonal | diagonal;
        return checks;
    }

    // The pieces attacking the king of `side`, which must have one.
    CheckingPieces checkingPieces(int side) const {
        assert(king_[side] >= 0);
        CheckingPieces checking;
        const int by = opponent(side);
        const int row = king_[side] / BoardSize;
        const int col = king_[side] % BoardSize;
        const auto note = [&](int r, int c, int code) {
            if (onBoard(r, c) && board_[cellIndex(r, c)] == code) {
                ++checking.count;
                checking.stops |= squareBit(cellIndex(r, c));
            }
        };
        note(row - pawnStep(by), col - 1, pieceCode(Pawn, by));
        note(row - pawnStep(by), col + 1, pieceCode(Pawn, by));
        for (std::size_t k = 0; k < 8; ++k) note(row + moveData[k].row, col + moveData[k].col, pieceCode(King, by));
        for (std::size_t k = 8; k < 16; ++k) note(row + moveData[k].row, col + moveData[k].col, pieceCode(Knight, by));
        for (std::size_t k = 0; k < 8; ++k) {
            const int square = firstOnLine(board_, king_[side], k);
            if (square >= 0 && isLineMover(board_[square], k, by)) {
                ++checking.count;
                checking.stops |= lineUpToFirstPiece(king_[side], k);
            }
        }
        return checking;
    }

    // Whether `side`, in check, has a legal move; the order of the tries does not matter. The
    // king's own steps come first. Any other move must end a single check by capturing the
    // checking piece or by blocking its line, so only moves onto those squares are tried.
    bool canEscapeCheck(int side) { return side == White ? canEscapeCheckOf<White>() : canEscapeCheckOf<Black>(); }

    // Whether a piece of `side` other than its king can move onto `to` without leaving its king
    // attacked. The moves are found by looking outward from `to`.
    bool canSafelyReach(int side, int to) {
        const auto safely = [&](int from) {
            // A promotion's piece does not matter: any piece on `to` blocks the same lines.
            Move move{from / BoardSize, from % BoardSize, to / BoardSize, to % BoardSize, board_[to],
                      board_[from], board_[from]};
            play(move);
            const bool safe = !kingAttacked(side);
            undo(move);
            return safe;
        };
        const auto at = static_cast<std::size_t>(to);
        for (std::size_t k = 0; k < 8; ++k) {
            const int from = firstOnLine(board_, to, k);
            if (from >= 0 && isLineMover(board_[from], k, side) && safely(from)) return true;
        }
        for (std::int8_t j = 0; j < squareNeighbours.jumpCount[at]; ++j) {
            const int from = squareNeighbours.jumps[at][static_cast<std::size_t>(j)];
            if (board_[from] == pieceCode(Knight, side) && safely(from)) return true;
        }
        return pawnCanSafelyReach(side, to, safely);
    }

    // Offers every move of `side` that may leave the opponent's king attacked to `test(move,
    // surelyChecks)`, telling whether it surely does, until a test returns true; the moves not
    // offered cannot. Returns whether a test returned true. The order of the offers is not the
    // generation order.
    template <class Test>
    bool forEachPossibleCheck(int side, const Test& test) {
        const CheckSquares checks = checkSquares(opponent(side));
        // The first piece on each line out from the opponent's king.
        const SquareSet firstOnLines = checks.byType[Queen];
        // The opponent can be in check already only in a position set up that way; then any move
        // that keeps the check may mate.
        const bool alreadyInCheck = kingAttacked(opponent(side));
        const auto mayCheck = [&](const Move& move) { return test(move, false); };
        const auto surelyChecks = [&](const Move& move) { return test(move, true); };
        const auto ifChecking = [&](const Move& move) {
            const SquareSet from = checks.byType[static_cast<std::size_t>(pieceType(move.placed))];
            return (from & squareBit(cellIndex(move.toRow, move.toCol))) != 0 && surelyChecks(move);
        };
        for (int from = 0; from < CellCount; ++from) {
            const int code = board_[from];
            if (code == Empty || pieceColour(code) != side) continue;
            const int type = pieceType(code);
            bool found = false;
            if (alreadyInCheck || (firstOnLines & squareBit(from)) != 0) {
                // Such a piece may uncover a check, or give one by moving along its own line:
                // every move of it is offered, and the board after it tells.
                found = forEachPieceMove(problem_, from, mayCheck);
            } else if (type == Pawn) {
                // Any other piece leaves every line to the king as it was, so it gives check
                // exactly when it lands where its kind, a promoted one's included, attacks it.
                found = forEachPieceMove(problem_, from, ifChecking);
            } else if (type != King) {
                found = checkingMoves(from, code, checks.byType[static_cast<std::size_t>(type)], surelyChecks);
            }
            // Any other king move uncovers nothing, and a king attacks the other king only from
            // a square next to it, which it may not enter.
            if (found) return true;
        }
        return false;
    }

    // Whether some legal move of `side` checkmates the opponent. Only moves that can give check
    // are tried, in no particular order, and the first mate ends the test.
    bool matesInOne(int side) { return side == White ? matesInOneBy<White>() : matesInOneBy<Black>(); }

    // Whether the move of `side` just played checkmates the opponent.
    bool hasJustMated(int side) {
        const int defender = opponent(side);
        return kingAttacked(defender) && !canEscapeCheck(defender);
    }

    // The legal moves of `side` in generation order, with the board as it stands; `visit` may
    // stop early as with the generator, and must leave the board as it found it.
    template <class Visit>
    bool forEachLegalMove(int side, Visit&& visit) {
        const bool inCheck = kingAttacked(side);
        return forEachPseudoLegalMove(problem_, side, [&](const Move& generated) {
            Move move = generated;
            play(move);
            const bool legal = isLegal(move, side, inCheck);
            undo(move);
            return legal && visit(move);
        });
    }

private:
    // matesInOne with the colour known to the compiler, which folds its piece codes and pawn
    // steps into the innermost loops of the search.
    template <int Side>
    bool matesInOneBy() {
        constexpr int defender = opponent(Side);
        // A side whose king was taken can never be in check.
        if (king_[defender] < 0) return false;
        const bool inCheck = kingAttacked(Side);
        return forEachPossibleCheck(Side, [&](const Move& generated, bool surelyChecks) {
            Move move = generated;
            play(move);
            const bool mated = (surelyChecks || kingAttacked(defender)) && isLegal(move, Side, inCheck) &&
                               !canEscapeCheckOf<defender>();
            undo(move);
            return mated;
        });
    }

    template <int Side>
    bool canEscapeCheckOf() {
        assert(king_[Side] >= 0 && kingAttacked(Side));
        if (kingCanStep(Side)) return true;
        const CheckingPieces checking = checkingPieces(Side);
        if (checking.count != 1) return false;
        for (SquareSet stops = checking.stops; stops != 0; stops &= stops - 1) {
            if (canSafelyReach(Side, std::countr_zero(stops))) return true;
        }
        return false;
    }

    // The moves of a rook, knight, bishop or queen that end on one of `targets`; a line that
    // passes none of them is not walked.
    template <class Try>
    bool checkingMoves(int from, int code, SquareSet targets, const Try& tryMove) const {
        const MoveClass& moveClass = moveClasses[static_cast<std::size_t>(pieceType(code))];
        const int colour = pieceColour(code);
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        for (int k = moveClass.from; k <= moveClass.to; ++k) {
            const auto direction = static_cast<std::size_t>(k);
            if (moveClass.large && (reachTables.rays[static_cast<std::size_t>(from)][direction] & targets) == 0) {
                continue;
            }
            int toRow = row;
            int toCol = col;
            for (;;) {
                toRow += moveData[direction].row;
                toCol += moveData[direction].col;
                if (!onBoard(toRow, toCol)) break;
                const int to = cellIndex(toRow, toCol);
                const int target = board_[to];
                if (target != Empty && pieceColour(target) == colour) break;
                if ((targets & squareBit(to)) != 0 && tryMove(Move{row, col, toRow, toCol, target, code, code})) {
                    return true;
                }
                if (target != Empty || !moveClass.large) break;
            }
        }
        return false;
    }

    template <class Safely>
    bool pawnCanSafelyReach(int side, int to, const Safely& safely) const {
        const int pawn = pieceCode(Pawn, side);
        const int step = pawnStep(side);
        const int row = to / BoardSize;
        const int col = to % BoardSize;
        const int fromRow = row - step;
        if (fromRow < 0 || fromRow >= BoardSize) return false;
        if (board_[to] != Empty) {
            // Only a capture reaches an occupied square; `to` holds the checking piece.
            for (const int fromCol : {col - 1, col + 1}) {
                if (onBoard(fromRow, fromCol) && board_[cellIndex(fromRow, fromCol)] == pawn &&
                    safely(cellIndex(fromRow, fromCol))) {
                    return true;
                }
            }
            return false;
        }
        if (board_[cellIndex(fromRow, col)] == pawn) return safely(cellIndex(fromRow, col));
        const int startRow = fromRow - step;
        return board_[cellIndex(fromRow, col)] == Empty && startRow == pawnStartRow(side) &&
               board_[cellIndex(startRow, col)] == pawn && safely(cellIndex(startRow, col));
    }

    bool kingCanStep(int side) {
        const int from = king_[side];
        const int fromRow = from / BoardSize;
        const int fromCol = from % BoardSize;
        for (std::size_t k = 0; k < 8; ++k) {
            const int toRow = fromRow + moveData[k].row;
            const int toCol = fromCol + moveData[k].col;
            if (!onBoard(toRow, toCol)) continue;
            const int target = board_[cellIndex(toRow, toCol)];
            if (target != Empty && pieceColour(target) == side) continue;
            Move step{fromRow, fromCol, toRow, toCol, target, kingCode(side), kingCode(side)};
            play(step);
            const bool safe = !kingAttacked(side);
            undo(step);
            if (safe) return true;
        }
        return false;
    }

    // The squares from `index` along line direction k up to the first piece, that one included.
    SquareSet lineUpToFirstPiece(int index, std::size_t k) const {
        const auto& rays = reachTables.rays;
        const SquareSet line = rays[static_cast<std::size_t>(index)][k];
        const int first = firstOnLine(board_, index, k);
        return first < 0 ? line : line & ~rays[static_cast<std::size_t>(first)][k];
    }

    Problem& problem_;
    int* board_;
    int king_[2] = {-1, -1};  // the square of each colour's king, -1 for none
};

// The legal moves of `side` in generation order, with the board as it stands; `visit` may stop
// early as with the generator, and must leave the board as it found it. At most one king per
// colour.
template <class Visit>
bool forEachLegalMove(Problem& problem, int side, Visit&& visit) {
    TrackedBoard board(problem);
    return board.forEachLegalMove(side, visit);
}
