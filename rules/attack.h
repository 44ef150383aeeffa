#pragma once

// Attacks on the position's square sets: the tables of lines, jumps and steps, a slider's reach
// along a line, and the one attack test every rule set uses (attackersOf, isAttackedBy,
// kingAttacked).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "model/problem.h"

// For each square, the squares on its row, column and diagonals: only a move of a king, or one
// that starts on such a square of its king, can expose that king to a slider.
struct ReachTables {
    std::array<SquareSet, CellCount> lines{};
    // The squares a slider passes from each square along each of the eight line directions.
    std::array<std::array<SquareSet, 8>, CellCount> rays{};
};

constexpr ReachTables makeReachTables() {
    ReachTables tables;
    for (int from = 0; from < CellCount; ++from) {
        for (std::size_t k = 0; k < 8; ++k) {
            for (int r = from / BoardSize + directions[k].row, c = from % BoardSize + directions[k].col;
                 onBoard(r, c); r += directions[k].row, c += directions[k].col) {
                tables.rays[from][k] |= squareBit(cellIndex(r, c));
            }
            tables.lines[from] |= tables.rays[from][k];
        }
    }
    return tables;
}

inline constexpr ReachTables reachTables = makeReachTables();

// How far the index moves for one step in a direction of the table.
constexpr int indexStep(const Direction& direction) { return direction.row * BoardSize + direction.col; }

// Whether `code` is a piece of colour `colour` that moves along line direction k: orthogonal
// lines are a rook's, diagonal ones a bishop's, and a queen walks both.
constexpr bool isLineMover(int code, std::size_t k, int colour) {
    return code == pieceCode(k < 4 ? Rook : Bishop, colour) || code == pieceCode(Queen, colour);
}

// Attack sets as square sets, for the position, which keeps one set per piece code.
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
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        for (std::size_t k = 0; k < directions.size(); ++k) {
            const int r = row + directions[k].row;
            const int c = col + directions[k].col;
            if (onBoard(r, c)) (k < 8 ? masks.king : masks.knight)[from] |= squareBit(cellIndex(r, c));
        }
        for (const int colour : {White, Black}) {
            const int r = row + pawnStep(colour);
            for (const int c : {col - 1, col + 1}) {
                if (onBoard(r, c)) masks.pawn[colour][from] |= squareBit(cellIndex(r, c));
            }
        }
        for (std::size_t k = 0; k < 8; ++k) {
            (k < 4 ? masks.orthogonal : masks.diagonal)[from] |= reachTables.rays[from][k];
            SquareSet passed = 0;
            for (int r = row + directions[k].row, c = col + directions[k].col; onBoard(r, c);
                 r += directions[k].row, c += directions[k].col) {
                masks.between[from][cellIndex(r, c)] = passed;
                passed |= squareBit(cellIndex(r, c));
            }
        }
    }
    return masks;
}

inline constexpr StepMasks stepMasks = makeStepMasks();

// Whether line direction k (0-7) runs towards higher square indices, so that the nearest square
// of a set on its ray is the lowest one.
constexpr bool runsUp(std::size_t k) { return indexStep(directions[k]) > 0; }

// The squares a slider on `index` reaches along line direction k: up to and including the
// first occupied one.
inline SquareSet rayAttacks(int index, std::size_t k, SquareSet occupied) {
    const auto& rays = reachTables.rays;
    const SquareSet ray = rays[index][k];
    const SquareSet blockers = ray & occupied;
    if (blockers == 0) return ray;
    const int first = runsUp(k) ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return ray & ~rays[first][k];
}

inline SquareSet orthogonalAttacks(int index, SquareSet occupied) {
    return rayAttacks(index, 0, occupied) | rayAttacks(index, 1, occupied) | rayAttacks(index, 2, occupied) |
           rayAttacks(index, 3, occupied);
}

inline SquareSet diagonalAttacks(int index, SquareSet occupied) {
    return rayAttacks(index, 4, occupied) | rayAttacks(index, 5, occupied) | rayAttacks(index, 6, occupied) |
           rayAttacks(index, 7, occupied);
}

// Of the given rooks, bishops and queens, those that reach `index` along a line, walking only the
// lines on which one of them stands.
inline SquareSet slidersReaching(int index, SquareSet rooks, SquareSet bishops, SquareSet queens,
                                 SquareSet occupied) {
    const SquareSet sliders[2] = {rooks | queens, bishops | queens};
    const auto& rays = reachTables.rays[index];
    SquareSet reaching = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const SquareSet movers = rays[k] & sliders[k / 4];
        if (movers != 0) reaching |= rayAttacks(index, k, occupied) & movers;
    }
    return reaching;
}

// The pieces of colour `by` that could move onto `index`, were an enemy piece standing there, with
// `occupied` as the occupied squares: the same answer as searching the generated moves of `by`
// for that target. Pawns count only through their captures, and a pawn on its own promotion row,
// which has no moves, attacks nothing. A piece on `index` itself is never among them.
inline SquareSet attackersOf(const Problem& problem, int index, int by, SquareSet occupied) {
    return (stepMasks.pawn[opponent(by)][index] & problem.piecesOf(Pawn, by)) |
           (stepMasks.knight[index] & problem.piecesOf(Knight, by)) |
           (stepMasks.king[index] & problem.piecesOf(King, by)) |
           slidersReaching(index, problem.piecesOf(Rook, by), problem.piecesOf(Bishop, by),
                           problem.piecesOf(Queen, by), occupied);
}

// attackersOf(...) != 0, with a line walked only where an enemy slider of its kind stands on it:
// the one attack test of every rule set.
inline bool isAttackedBy(const Problem& problem, int index, int by, SquareSet occupied) {
    if ((stepMasks.pawn[opponent(by)][index] & problem.piecesOf(Pawn, by)) != 0 ||
        (stepMasks.knight[index] & problem.piecesOf(Knight, by)) != 0 ||
        (stepMasks.king[index] & problem.piecesOf(King, by)) != 0) {
        return true;
    }
    const SquareSet queens = problem.piecesOf(Queen, by);
    const SquareSet sliders[2] = {problem.piecesOf(Rook, by) | queens, problem.piecesOf(Bishop, by) | queens};
    const auto& rays = reachTables.rays[index];
    for (std::size_t k = 0; k < 8; ++k) {
        const SquareSet movers = rays[k] & sliders[k / 4];
        if (movers != 0 && (rayAttacks(index, k, occupied) & movers) != 0) return true;
    }
    return false;
}

inline bool isAttackedBy(const Problem& problem, int index, int by) {
    return isAttackedBy(problem, index, by, problem.occupied());
}

// Whether the king of `side` is attacked; a side without a king never is. At most one king.
inline bool kingAttacked(const Problem& problem, int side) {
    const int king = problem.kingSquare(side);
    return king >= 0 && isAttackedBy(problem, king, opponent(side));
}
