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

// The squares around each square, listed once so that walking them needs no edge tests.
struct SquareNeighbours {
    std::array<std::array<std::int8_t, 8>, CellCount> jumps{};  // a knight's jump away
    std::array<std::int8_t, CellCount> jumpCount{};
    std::array<std::array<std::int8_t, 8>, CellCount> steps{};  // next to it
    std::array<std::int8_t, CellCount> stepCount{};
    // How many squares lie beyond each square in each line direction before the edge.
    std::array<std::array<std::int8_t, 8>, CellCount> rayLength{};
};

constexpr int indexStep(const Direction& direction) { return direction.row * BoardSize + direction.col; }

constexpr SquareNeighbours makeSquareNeighbours() {
    SquareNeighbours neighbours;
    for (int from = 0; from < CellCount; ++from) {
        const auto f = static_cast<std::size_t>(from);
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        for (std::size_t k = 0; k < moveData.size(); ++k) {
            int r = row + moveData[k].row;
            int c = col + moveData[k].col;
            if (!onBoard(r, c)) continue;
            const auto to = static_cast<std::int8_t>(cellIndex(r, c));
            if (k >= 8) {
                neighbours.jumps[f][static_cast<std::size_t>(neighbours.jumpCount[f]++)] = to;
                continue;
            }
            neighbours.steps[f][static_cast<std::size_t>(neighbours.stepCount[f]++)] = to;
            while (onBoard(r, c)) {
                ++neighbours.rayLength[f][k];
                r += moveData[k].row;
                c += moveData[k].col;
            }
        }
    }
    return neighbours;
}

inline constexpr SquareNeighbours squareNeighbours = makeSquareNeighbours();

// The first occupied square from `index` along line direction k (0-7 of the direction table),
// or -1 when the line reaches the edge first.
inline int firstOnLine(const int* board, int index, std::size_t k) {
    const int step = indexStep(moveData[k]);
    int square = index;
    for (std::int8_t n = squareNeighbours.rayLength[static_cast<std::size_t>(index)][k]; n > 0; --n) {
        square += step;
        if (board[square] != Empty) return square;
    }
    return -1;
}

// Whether `code` is a piece of colour `colour` that moves along line direction k: orthogonal
// lines are a rook's, diagonal ones a bishop's, and a queen walks both.
constexpr bool isLineMover(int code, std::size_t k, int colour) {
    return code == pieceCode(k < 4 ? Rook : Bishop, colour) || code == pieceCode(Queen, colour);
}

// Whether a piece of colour `by` could move onto the square `index`, were an enemy piece
// standing there: the same answer as searching the generated moves of `by` for that target,
// found by looking outward from the square instead. Pawns count only through their captures,
// and a pawn on its own promotion row, which has no moves, attacks nothing.
inline bool isAttacked(const int* board, int index, int by) {
    const auto at = static_cast<std::size_t>(index);
    const int row = index / BoardSize;
    const int col = index % BoardSize;
    const int pawnRow = row - pawnStep(by);
    const int pawn = pieceCode(Pawn, by);
    if (pawnRow >= 0 && pawnRow < BoardSize) {
        if (col > 0 && board[cellIndex(pawnRow, col - 1)] == pawn) return true;
        if (col < BoardSize - 1 && board[cellIndex(pawnRow, col + 1)] == pawn) return true;
    }
    for (std::int8_t j = 0; j < squareNeighbours.jumpCount[at]; ++j) {
        if (board[squareNeighbours.jumps[at][static_cast<std::size_t>(j)]] == pieceCode(Knight, by)) return true;
    }
    for (std::int8_t j = 0; j < squareNeighbours.stepCount[at]; ++j) {
        if (board[squareNeighbours.steps[at][static_cast<std::size_t>(j)]] == pieceCode(King, by)) return true;
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const int square = firstOnLine(board, index, k);
        if (square >= 0 && isLineMover(board[square], k, by)) return true;
    }
    return false;
}
