#pragma once

#include <array>

#include "model/problem.h"

// Which entries of the direction table a piece type walks, and whether it slides along them.
struct MoveClass {
    int from;
    int to;
    bool large;
};

// Indexed by piece type; the pawn has rules of its own.
inline constexpr std::array<MoveClass, King + 1> moveClasses = {{
    {0, -1, false},  // Pawn
    {0, 3, true},    // Rook
    {8, 15, false},  // Knight
    {4, 7, true},    // Bishop
    {0, 7, true},    // Queen
    {0, 7, false},   // King
}};

namespace generator_detail {

template <class Push>
void pushPawnMove(int row, int col, int toRow, int toCol, int captured, int moved, Push& push) {
    if (toRow == 0 || toRow == BoardSize - 1) {
        const int colour = pieceColour(moved);
        for (int type = Rook; type <= Queen; ++type) {
            push(Move{row, col, toRow, toCol, captured, moved, pieceCode(type, colour)});
        }
    } else {
        push(Move{row, col, toRow, toCol, captured, moved, moved});
    }
}

template <class Push>
void pawnMoves(const Problem& problem, int row, int col, int code, Push& push) {
    const int colour = pieceColour(code);
    const int step = pawnStep(colour);
    const int ahead = row + step;
    // A pawn on its own promotion row has nowhere to go, and nothing off the board is read.
    if (ahead < 0 || ahead >= BoardSize) return;
    if (problem.cell(ahead, col) == Empty) pushPawnMove(row, col, ahead, col, Empty, code, push);
    // Tested apart from the single step, as the single step may have been a promotion.
    if (row == pawnStartRow(colour) && problem.cell(ahead, col) == Empty &&
        problem.cell(ahead + step, col) == Empty) {
        push(Move{row, col, ahead + step, col, Empty, code, code});
    }
    for (const int toCol : {col - 1, col + 1}) {
        if (toCol < 0 || toCol >= BoardSize) continue;
        const int target = problem.cell(ahead, toCol);
        if (target != Empty && pieceColour(target) != colour) {
            pushPawnMove(row, col, ahead, toCol, target, code, push);
        }
    }
}

template <class Push>
void pieceMoves(const Problem& problem, int row, int col, int code, Push& push) {
    const int colour = pieceColour(code);
    const MoveClass& moveClass = moveClasses[static_cast<std::size_t>(pieceType(code))];
    for (int k = moveClass.from; k <= moveClass.to; ++k) {
        const Direction& direction = problem.directions[static_cast<std::size_t>(k)];
        int toRow = row;
        int toCol = col;
        for (;;) {
            toRow += direction.row;
            toCol += direction.col;
            if (!onBoard(toRow, toCol)) break;
            const int target = problem.cell(toRow, toCol);
            if (target != Empty && pieceColour(target) == colour) break;
            push(Move{row, col, toRow, toCol, target, code, code});
            if (target != Empty || !moveClass.large) break;
        }
    }
}

}  // namespace generator_detail

// Calls push(move) for every pseudo-legal move of `side`, in generation order: squares row by
// row and column by column, each piece's moves in direction-table order. The one source of
// moves, so that every consumer sees the same order.
template <class Push>
void forEachPseudoLegalMove(const Problem& problem, int side, Push&& push) {
    for (int row = 0; row < BoardSize; ++row) {
        for (int col = 0; col < BoardSize; ++col) {
            const int code = problem.cell(row, col);
            if (code == Empty || pieceColour(code) != side) continue;
            if (pieceType(code) == Pawn) {
                generator_detail::pawnMoves(problem, row, col, code, push);
            } else {
                generator_detail::pieceMoves(problem, row, col, code, push);
            }
        }
    }
}
