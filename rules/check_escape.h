#pragma once

// Whether a side in check has a legal move, found without playing one: a king step is safe when
// no enemy piece attacks its target once the king has left its square; a capture or block is
// legal when the moving piece is not pinned, since a pinned piece cannot end a check (the checker
// lies on none of its lines to the king). At most one king per colour.
#include <bit>
#include <cassert>

#include "model/problem.h"
#include "rules/attack.h"
#include "rules/check_info.h"

// The pieces of `side` other than its king with a move onto `to`, pinned or not: sliders and
// knights that reach it, and pawns that capture onto it when it holds a piece or step onto it when
// it is empty.
inline SquareSet reachersOf(const Problem& problem, int side, int to, SquareSet occupied) {
    SquareSet reachers = (stepMasks.knight[to] & problem.piecesOf(Knight, side)) |
                         slidersReaching(to, problem.piecesOf(Rook, side), problem.piecesOf(Bishop, side),
                                         problem.piecesOf(Queen, side), occupied);
    const SquareSet pawns = problem.piecesOf(Pawn, side);
    if ((occupied & squareBit(to)) != 0) {
        return reachers | (stepMasks.pawn[opponent(side)][to] & pawns);
    }
    const int fromRow = to / BoardSize - pawnStep(side);
    if (fromRow < 0 || fromRow >= BoardSize) return reachers;
    const SquareSet single = squareBit(cellIndex(fromRow, to % BoardSize));
    if ((pawns & single) != 0) return reachers | single;
    const int startRow = fromRow - pawnStep(side);
    if ((occupied & single) != 0 || startRow != pawnStartRow(side)) return reachers;
    return reachers | (pawns & squareBit(cellIndex(startRow, to % BoardSize)));
}

// Whether `Side`, whose king on `king` is attacked by `checkers`, has a legal move; the colour is
// known to the compiler, which folds its piece codes and pawn steps into the search's innermost
// loops.
template <int Side>
bool canEscapeCheckOf(const Problem& problem, int king, SquareSet checkers) {
    constexpr int by = opponent(Side);
    const SquareSet occupied = problem.occupied();
    assert(king >= 0 && checkers != 0 && checkers == attackersOf(problem, king, by, occupied));
    if (isSingle(checkers)) {
        const int checker = std::countr_zero(checkers);
        const SquareSet movers = problem.colourSet(Side) & ~problem.piecesOf(King, Side) &
                                 ~pinnedPieces(problem, Side, king, occupied);
        SquareSet stops = squareBit(checker) | stepMasks.between[king][checker];
        for (; movers != 0 && stops != 0; stops &= stops - 1) {
            if ((reachersOf(problem, Side, std::countr_zero(stops), occupied) & movers) != 0) return true;
        }
    }
    const SquareSet withoutKing = occupied & ~squareBit(king);
    for (SquareSet steps = stepMasks.king[king] & ~problem.colourSet(Side); steps != 0; steps &= steps - 1) {
        if (!isAttackedBy(problem, std::countr_zero(steps), by, withoutKing)) return true;
    }
    return false;
}

// Whether `side`, in check, has a legal move; the order of the tries does not matter. The king's
// own steps come last. Any other move must end a single check by capturing the checking piece or
// by blocking its line, so only moves onto those squares are tried.
inline bool canEscapeCheck(const Problem& problem, int side) {
    const int king = problem.kingSquare(side);
    const SquareSet checkers = attackersOf(problem, king, opponent(side), problem.occupied());
    return side == White ? canEscapeCheckOf<White>(problem, king, checkers)
                         : canEscapeCheckOf<Black>(problem, king, checkers);
}

// Whether a move is a pawn's double step, after which the orthodox rules let the opponent take it
// en passant.
constexpr bool isDoubleStep(const Move& move) {
    return pieceType(move.moved) == Pawn &&
           (move.toRow - move.fromRow == 2 || move.fromRow - move.toRow == 2);
}

// With the double step `doubleStep` just made, whether the opponent can take that pawn en passant
// and leave its king unattacked: the one way out of check that the orthodox rules add to the
// program's own (castling never is one).
inline bool canEscapeByEnPassant(Problem& problem, const Move& doubleStep) {
    const int defender = opponent(pieceColour(doubleStep.moved));
    const int pawn = pieceCode(Pawn, defender);
    const int row = doubleStep.toRow;
    const int taken = cellIndex(row, doubleStep.toCol);
    const int passed = cellIndex((doubleStep.fromRow + doubleStep.toRow) / 2, doubleStep.toCol);
    for (const int col : {doubleStep.toCol - 1, doubleStep.toCol + 1}) {
        if (col < 0 || col >= BoardSize || problem.cell(row, col) != pawn) continue;
        const int from = cellIndex(row, col);
        problem.remove(from);
        problem.remove(taken);
        problem.put(passed, pawn);
        const bool safe = !kingAttacked(problem, defender);
        problem.remove(passed);
        problem.put(taken, doubleStep.placed);
        problem.put(from, pawn);
        if (safe) return true;
    }
    return false;
}
