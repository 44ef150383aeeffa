#pragma once

#include <array>
#include <cstdint>

#include "model/problem.h"

// A set of squares, bit cellIndex(row, col) for each.
using SquareSet = std::uint64_t;
constexpr SquareSet squareBit(int index) { return SquareSet{1} << index; }

// For each square, the squares from which a piece could reach it in one move of any kind: those
// on its row, column and diagonals, and a knight's jump away. Only a move that starts or ends on
// such a square of a king can change whether that king is attacked.
struct ReachTables {
    std::array<SquareSet, CellCount> lines{};  // row, column and diagonals
    std::array<SquareSet, CellCount> lineOrJump{};
    // The squares a slider passes from each square along each of the eight line directions.
    std::array<std::array<SquareSet, 8>, CellCount> rays{};
};

constexpr ReachTables makeReachTables() {
    ReachTables tables;
    for (int from = 0; from < CellCount; ++from) {
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        SquareSet lines = 0;
        SquareSet jumps = 0;
        for (std::size_t k = 0; k < moveData.size(); ++k) {
            const bool jump = k >= 8;
            int r = row + moveData[k].row;
            int c = col + moveData[k].col;
            while (onBoard(r, c)) {
                (jump ? jumps : lines) |= squareBit(cellIndex(r, c));
                if (jump) break;
                tables.rays[static_cast<std::size_t>(from)][k] |= squareBit(cellIndex(r, c));
                r += moveData[k].row;
                c += moveData[k].col;
            }
        }
        tables.lines[static_cast<std::size_t>(from)] = lines;
        tables.lineOrJump[static_cast<std::size_t>(from)] = lines | jumps;
    }
    return tables;
}

inline constexpr ReachTables reachTables = makeReachTables();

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
