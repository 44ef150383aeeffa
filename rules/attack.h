#pragma once

#include "model/problem.h"

// Whether a piece of colour `by` could move onto (row, col), were an enemy piece standing there:
// the same answer as searching the generated moves of `by` for that target, found by looking
// outward from the square instead. Pawns count only through their captures, and a pawn on its
// own promotion row, which has no moves, attacks nothing.
inline bool isAttacked(const int* board, int row, int col, int by) {
    const auto holds = [board](int r, int c, int code) {
        return onBoard(r, c) && board[cellIndex(r, c)] == code;
    };
    const int pawnRow = row - pawnStep(by);
    if (holds(pawnRow, col - 1, pieceCode(Pawn, by)) || holds(pawnRow, col + 1, pieceCode(Pawn, by))) {
        return true;
    }
    for (std::size_t k = 8; k < 16; ++k) {
        if (holds(row + moveData[k].row, col + moveData[k].col, pieceCode(Knight, by))) return true;
    }
    for (std::size_t k = 0; k < 8; ++k) {
        if (holds(row + moveData[k].row, col + moveData[k].col, pieceCode(King, by))) return true;
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const Direction& direction = moveData[k];
        // Orthogonal lines are a rook's, diagonal ones a bishop's; a queen walks both.
        const int lineMover = pieceCode(k < 4 ? Rook : Bishop, by);
        int r = row + direction.row;
        int c = col + direction.col;
        while (onBoard(r, c)) {
            const int code = board[cellIndex(r, c)];
            if (code != Empty) {
                if (code == lineMover || code == pieceCode(Queen, by)) return true;
                break;
            }
            r += direction.row;
            c += direction.col;
        }
    }
    return false;
}
