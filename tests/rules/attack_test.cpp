// The square-set tables and line walks against the board geometry they stand for, square by
// square: a wrong bit in a mask shows in a search only on the rare board that needs it.
#include "rules/attack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "model/problem.h"

namespace {

std::string squareName(int index) {
    return std::to_string(index / BoardSize) + "," + std::to_string(index % BoardSize);
}

// The direction of a line from `from` through `to`, or -1 when they share none.
int lineDirection(int from, int to) {
    for (int k = 0; k < 8; ++k) {
        const Direction& step = directions[k];
        for (int r = from / BoardSize + step.row, c = from % BoardSize + step.col; onBoard(r, c);
             r += step.row, c += step.col) {
            if (cellIndex(r, c) == to) return k;
        }
    }
    return -1;
}

TEST(StepMasks, MatchTheGeometry) {
    for (int from = 0; from < CellCount; ++from) {
        SCOPED_TRACE(squareName(from));
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        for (int to = 0; to < CellCount; ++to) {
            const int dr = to / BoardSize - row;
            const int dc = to % BoardSize - col;
            const bool step = to != from && std::abs(dr) <= 1 && std::abs(dc) <= 1;
            const bool jump = std::abs(dr * dc) == 2;
            const int k = lineDirection(from, to);
            EXPECT_EQ((stepMasks.king[from] & squareBit(to)) != 0, step) << squareName(to);
            EXPECT_EQ((stepMasks.knight[from] & squareBit(to)) != 0, jump) << squareName(to);
            EXPECT_EQ((stepMasks.orthogonal[from] & squareBit(to)) != 0, k >= 0 && k < 4) << squareName(to);
            EXPECT_EQ((stepMasks.diagonal[from] & squareBit(to)) != 0, k >= 4) << squareName(to);
            for (const int colour : {White, Black}) {
                // A pawn attacks one row ahead, one column aside; from its promotion row nothing.
                const bool attacks = dr == pawnStep(colour) && std::abs(dc) == 1;
                EXPECT_EQ((stepMasks.pawn[colour][from] & squareBit(to)) != 0, attacks)
                    << "colour " << colour << " onto " << squareName(to);
            }
            SquareSet between = 0;
            if (k >= 0) {
                const Direction& line = directions[k];
                for (int r = row + line.row, c = col + line.col; cellIndex(r, c) != to;
                     r += line.row, c += line.col) {
                    between |= squareBit(cellIndex(r, c));
                }
            }
            EXPECT_EQ(stepMasks.between[from][to], between) << squareName(to);
        }
    }
}

// A slider's reach along each line on random occupancies, against walking the line.
TEST(RayAttacks, StopAtTheFirstPieceOnTheLine) {
    std::mt19937_64 random(20261220);
    for (int trial = 0; trial < 400; ++trial) {
        // Sparse and crowded boards alike.
        SquareSet occupied = random();
        for (int thin = trial % 4; thin > 0; --thin) occupied &= random();
        int board[CellCount];
        for (int index = 0; index < CellCount; ++index) {
            board[index] = (occupied & squareBit(index)) != 0 ? pieceCode(Knight, White) : Empty;
        }
        for (int from = 0; from < CellCount; ++from) {
            SquareSet orthogonal = 0;
            SquareSet diagonal = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                SquareSet walked = 0;
                const Direction& step = directions[k];
                for (int r = from / BoardSize + step.row, c = from % BoardSize + step.col; onBoard(r, c);
                     r += step.row, c += step.col) {
                    walked |= squareBit(cellIndex(r, c));
                    if (board[cellIndex(r, c)] != Empty) break;
                }
                EXPECT_EQ(rayAttacks(from, k, occupied), walked) << squareName(from) << " direction " << k;
                (k < 4 ? orthogonal : diagonal) |= walked;
            }
            EXPECT_EQ(orthogonalAttacks(from, occupied), orthogonal) << squareName(from);
            EXPECT_EQ(diagonalAttacks(from, occupied), diagonal) << squareName(from);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
