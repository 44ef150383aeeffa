#pragma once

#include <array>
#include <bit>
#include <cstddef>

#include "model/problem.h"

// Which entries of the direction table a piece type walks, and whether it slides along them.
struct PieceDirections {
    int from;
    int to;
    bool slides;
};

// Indexed by piece type; the pawn has rules of its own.
inline constexpr std::array<PieceDirections, King + 1> pieceDirections = {{
    {0, -1, false},  // Pawn
    {0, 3, true},    // Rook
    {8, 15, false},  // Knight
    {4, 7, true},    // Bishop
    {0, 7, true},    // Queen
    {0, 7, false},   // King
}};

// Every generator below calls visit(const Move&) once per move and stops as soon as a call
// returns true; it then returns true, and false when every move was visited. The move's
// `captured` and `moved` hold the board's codes, and its kind is Promotion or Normal. A visitor
// may play the move, but must leave the board as it found it before returning: the generator
// reads the board again afterwards.

namespace move_generation {

template <class Visit>
bool visitPawnMove(const Move& move, Visit& visit) {
    if (move.toRow == 0 || move.toRow == BoardSize - 1) {
        const int colour = pieceColour(move.moved);
        for (int type = Rook; type <= Queen; ++type) {
            Move promotion = move;
            promotion.placed = pieceCode(type, colour);
            promotion.kind = MoveKind::Promotion;
            if (visit(promotion)) return true;
        }
        return false;
    }
    return visit(move);
}

template <class Visit>
bool pawnMoves(const Problem& problem, int row, int col, int code, Visit& visit) {
    const int colour = pieceColour(code);
    const int step = pawnStep(colour);
    const int ahead = row + step;
    // A pawn on its own promotion row has nowhere to go, and nothing off the board is read.
    if (ahead < 0 || ahead >= BoardSize) return false;
    if (problem.cell(ahead, col) == Empty &&
        visitPawnMove(Move{row, col, ahead, col, Empty, code, code}, visit)) {
        return true;
    }
    // Tested apart from the single step, as the single step may have been a promotion.
    if (row == pawnStartRow(colour) && problem.cell(ahead, col) == Empty &&
        problem.cell(ahead + step, col) == Empty &&
        visit(Move{row, col, ahead + step, col, Empty, code, code})) {
        return true;
    }
    for (const int toCol : {col - 1, col + 1}) {
        if (toCol < 0 || toCol >= BoardSize) continue;
        const int target = problem.cell(ahead, toCol);
        if (target != Empty && pieceColour(target) != colour &&
            visitPawnMove(Move{row, col, ahead, toCol, target, code, code}, visit)) {
            return true;
        }
    }
    return false;
}

template <class Visit>
bool nonPawnMoves(const Problem& problem, int row, int col, int code, Visit& visit) {
    const int colour = pieceColour(code);
    const PieceDirections& walk = pieceDirections[pieceType(code)];
    for (int k = walk.from; k <= walk.to; ++k) {
        const Direction& direction = directions[k];
        int toRow = row;
        int toCol = col;
        for (;;) {
            toRow += direction.row;
            toCol += direction.col;
            if (!onBoard(toRow, toCol)) break;
            const int target = problem.cell(toRow, toCol);
            if (target != Empty && pieceColour(target) == colour) break;
            if (visit(Move{row, col, toRow, toCol, target, code, code})) return true;
            if (target != Empty || !walk.slides) break;
        }
    }
    return false;
}

}  // namespace move_generation

// The pseudo-legal moves of the piece on square `from` (cellIndex), in direction-table order,
// each slide outwards, a promotion's pieces from rook to queen. The square must hold a piece.
template <class Visit>
bool forEachPieceMove(const Problem& problem, int from, Visit&& visit) {
    const int row = from / BoardSize;
    const int col = from % BoardSize;
    const int code = problem.cell(row, col);
    assert(code != Empty);
    return pieceType(code) == Pawn ? move_generation::pawnMoves(problem, row, col, code, visit)
                                   : move_generation::nonPawnMoves(problem, row, col, code, visit);
}

// Every pseudo-legal move of `side`, in generation order: squares row by row and column by
// column, each piece's moves as forEachPieceMove visits them. The one source of moves, so that
// every consumer sees the same order.
template <class Visit>
bool forEachPseudoLegalMove(const Problem& problem, int side, Visit&& visit) {
    // The visitor leaves the board as it found it, so the set taken first stays true.
    for (SquareSet pieces = problem.colourSet(side); pieces != 0; pieces &= pieces - 1) {
        if (forEachPieceMove(problem, std::countr_zero(pieces), visit)) return true;
    }
    return false;
}

// The same moves in the order generateMoves' list serves them, the reverse of generation: the
// pieces from the last square back, each piece's moves from its last one back. One piece is
// generated at a time, so a caller decided by its first moves generates no more than those.
template <class Visit>
bool forEachMoveInServingOrder(const Problem& problem, int side, Visit&& visit) {
    std::array<Move, 27> pieceMoves;  // the most any piece has: a queen in the middle
    for (SquareSet pieces = problem.colourSet(side); pieces != 0;) {
        const int from = 63 - std::countl_zero(pieces);
        pieces ^= squareBit(from);
        std::size_t count = 0;
        forEachPieceMove(problem, from, [&](const Move& move) {
            pieceMoves[count++] = move;
            return false;
        });
        while (count > 0) {
            if (visit(pieceMoves[--count])) return true;
        }
    }
    return false;
}
