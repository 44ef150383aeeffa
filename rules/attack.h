#pragma once

#include <array>
#include <bit>
#include <cstddef>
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
        if (board[squareNeighbours.jumps[at][static_cast<std::size_t>(j)]] == pieceCode(Knight, by))
            return true;
    }
    for (std::int8_t j = 0; j < squareNeighbours.stepCount[at]; ++j) {
        if (board[squareNeighbours.steps[at][static_cast<std::size_t>(j)]] == pieceCode(King, by))
            return true;
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const int square = firstOnLine(board, index, k);
        if (square >= 0 && isLineMover(board[square], k, by)) return true;
    }
    return false;
}

// Attack sets as square sets, for the tracked board, which keeps one set per piece code.
struct StepMasks {
    std::array<SquareSet, CellCount> knight{};  // a knight's jump away
    std::array<SquareSet, CellCount> king{};    // next to it
    // The squares a pawn of each colour on the square attacks; none from its promotion row.
    std::array<std::array<SquareSet, CellCount>, 2> pawn{};
    // The squares on the lines through the square, up to the edge: those a rook or a bishop
    // would reach on an empty board.
    std::array<SquareSet, CellCount> orthogonal{};
    std::array<SquareSet, CellCount> diagonal{};
    // The squares strictly between two squares on one line, empty when they share none.
    std::array<std::array<SquareSet, CellCount>, CellCount> between{};
};

constexpr StepMasks makeStepMasks() {
    StepMasks masks;
    for (int from = 0; from < CellCount; ++from) {
        const auto f = static_cast<std::size_t>(from);
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        for (std::size_t k = 0; k < moveData.size(); ++k) {
            const int r = row + moveData[k].row;
            const int c = col + moveData[k].col;
            if (onBoard(r, c)) (k < 8 ? masks.king : masks.knight)[f] |= squareBit(cellIndex(r, c));
        }
        for (const int colour : {White, Black}) {
            const int r = row + pawnStep(colour);
            for (const int c : {col - 1, col + 1}) {
                if (onBoard(r, c))
                    masks.pawn[static_cast<std::size_t>(colour)][f] |= squareBit(cellIndex(r, c));
            }
        }
        for (std::size_t k = 0; k < 8; ++k) {
            (k < 4 ? masks.orthogonal : masks.diagonal)[f] |= reachTables.rays[f][k];
            SquareSet passed = 0;
            for (int r = row + moveData[k].row, c = col + moveData[k].col; onBoard(r, c);
                 r += moveData[k].row, c += moveData[k].col) {
                masks.between[f][static_cast<std::size_t>(cellIndex(r, c))] = passed;
                passed |= squareBit(cellIndex(r, c));
            }
        }
    }
    return masks;
}

inline constexpr StepMasks stepMasks = makeStepMasks();

// Whether line direction k (0-7) runs towards higher square indices, so that the nearest square
// of a set on its ray is the lowest one.
constexpr bool runsUp(std::size_t k) { return indexStep(moveData[k]) > 0; }

// The squares a slider on `index` reaches along line direction k: up to and including the
// first occupied one.
inline SquareSet rayAttacks(int index, std::size_t k, SquareSet occupied) {
    const auto& rays = reachTables.rays;
    const SquareSet ray = rays[static_cast<std::size_t>(index)][k];
    const SquareSet blockers = ray & occupied;
    if (blockers == 0) return ray;
    const int first = runsUp(k) ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return ray & ~rays[static_cast<std::size_t>(first)][k];
}

inline SquareSet orthogonalAttacks(int index, SquareSet occupied) {
    return rayAttacks(index, 0, occupied) | rayAttacks(index, 1, occupied) | rayAttacks(index, 2, occupied) |
           rayAttacks(index, 3, occupied);
}

inline SquareSet diagonalAttacks(int index, SquareSet occupied) {
    return rayAttacks(index, 4, occupied) | rayAttacks(index, 5, occupied) | rayAttacks(index, 6, occupied) |
           rayAttacks(index, 7, occupied);
}
