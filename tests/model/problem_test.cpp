#include <gtest/gtest.h>

#include <string>

#include "model/problem.h"
#include "rules/move_list.h"
#include "tests/support/fixtures.h"
#include "tests/support/move_lists.h"
#include "tests/support/square_sets.h"

TEST(PieceCode, MatchesTheFileFormat) {
    EXPECT_EQ(pieceCode(Pawn, White), 0);
    EXPECT_EQ(pieceCode(Rook, Black), 3);
    EXPECT_EQ(pieceCode(Queen, Black), 9);
    EXPECT_EQ(kingCode(White), 10);
    EXPECT_EQ(kingCode(Black), 11);
    EXPECT_EQ(opponent(White), Black);
    EXPECT_EQ(opponent(Black), White);
}

// The table's order is the order of each piece's moves.
TEST(Directions, KeepTheirOrder) {
    const int expected[16][2] = {{0, 1},  {0, -1}, {1, 0}, {-1, 0}, {1, 1},   {1, -1},  {-1, 1}, {-1, -1},
                                 {-2, 1}, {-1, 2}, {1, 2}, {2, 1},  {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(directions[k].row, expected[k][0]) << k;
        EXPECT_EQ(directions[k].col, expected[k][1]) << k;
    }
}

TEST(MakeMove, PromotionLeavesThePromotedPieceAndUnmakeRestoresThePawn) {
    auto problem = problemFromFen("1n6/P7/8/8/8/8/8/k6K");
    Move move{1, 0, 0, 1, Empty, Empty, pieceCode(Queen, White)};
    problem->makeMove(move);
    EXPECT_EQ(problem->cell(0, 1), pieceCode(Queen, White));
    EXPECT_EQ(problem->cell(1, 0), Empty);
    EXPECT_EQ(move.moved, pieceCode(Pawn, White));
    EXPECT_EQ(move.captured, pieceCode(Knight, Black));
    problem->unmakeMove(move);
    EXPECT_EQ(boardAsFen(*problem), "1n6/P7/8/8/8/8/8/k6K");
}

// Every generated move of both sides, promotions and captures (of a king too) included, made and
// unmade: the cells come back, the square sets follow the cells both ways, and the move made and
// unmade in the sets alone changes them as the whole move does.
TEST(MakeMove, MakeAndUnmakeOfEveryGeneratedMoveRestoresAllCells) {
    const char* positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N",
        "r3k2r/1P4P1/8/3Qq3/8/8/1p4p1/R3K2R",
        "P6p/8/8/8/8/8/8/p6P",
        "8/8/8/3kK3/8/8/8/8",
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        auto problem = problemFromFen(fen);
        for (const int side : {White, Black}) {
            auto moves = problem->generateMoves(side);
            while (!moves->isEmpty()) {
                const auto move = moves->popFront();
                SCOPED_TRACE(::testing::PrintToString(*move));
                Problem inSets = *problem;
                problem->makeMove(*move);
                ASSERT_TRUE(setsMatchCells(*problem));
                inSets.makeMoveInSets(*move);
                for (int code = 0; code <= kingCode(Black); ++code) {
                    ASSERT_EQ(inSets.piecesOf(code), problem->piecesOf(code)) << "piece code " << code;
                }
                ASSERT_EQ(inSets.colourSet(side), problem->colourSet(side));
                ASSERT_EQ(inSets.colourSet(opponent(side)), problem->colourSet(opponent(side)));
                problem->unmakeMove(*move);
                ASSERT_EQ(boardAsFen(*problem), fen);
                ASSERT_TRUE(setsMatchCells(*problem));
                // The cells of the copy never changed: its sets must be theirs again.
                inSets.unmakeMoveInSets(*move);
                ASSERT_TRUE(setsMatchCells(inSets));
            }
        }
    }
}

TEST(Problem, StartsWithAnEmptyBoardAndNoSide) {
    Problem problem;
    EXPECT_EQ(problem.firstSide, -1);
    EXPECT_EQ(problem.uncertain, 0);
    EXPECT_EQ(boardAsFen(problem), "8/8/8/8/8/8/8/8");
}

// makeMove takes captured and moved from the board, not from the record: a move generated in
// one position and made in another still unmakes correctly.
TEST(MakeMove, RefreshesCapturedAndMovedFromTheBoard) {
    auto problem = problemFromFen("4k3/8/8/3r4/8/8/3Q4/4K3");
    Move move{6, 3, 3, 3, Empty, pieceCode(Rook, White), pieceCode(Queen, White)};
    problem->makeMove(move);
    EXPECT_EQ(move.captured, pieceCode(Rook, Black));
    EXPECT_EQ(move.moved, pieceCode(Queen, White));
    EXPECT_EQ(boardAsFen(*problem), "4k3/8/8/3Q4/8/8/8/4K3");
    problem->unmakeMove(move);
    EXPECT_EQ(boardAsFen(*problem), "4k3/8/8/3r4/8/8/3Q4/4K3");
}

// The search nests make and unmake pairs; unmaking in reverse order restores each position on
// the way back, also when a later move lands on the square an earlier one reached.
TEST(MakeMove, NestedPairsRestoreEachPositionInTurn) {
    const std::string fens[] = {
        "4k3/1P6/8/8/8/8/8/R3K3",
        "1Q2k3/8/8/8/8/8/8/R3K3",  // the pawn promotes
        "1Q1k4/8/8/8/8/8/8/R3K3",  // the king steps aside
        "3Q4/8/8/8/8/8/8/R3K3",    // the new queen takes the king's new square
    };
    Move moves[] = {
        {1, 1, 0, 1, Empty, Empty, pieceCode(Queen, White)},
        {0, 4, 0, 3, Empty, Empty, kingCode(Black)},
        {0, 1, 0, 3, Empty, Empty, pieceCode(Queen, White)},
    };
    auto problem = problemFromFen(fens[0]);
    for (std::size_t i = 0; i < 3; ++i) {
        problem->makeMove(moves[i]);
        ASSERT_EQ(boardAsFen(*problem), fens[i + 1]) << i;
    }
    for (std::size_t i = 3; i-- > 0;) {
        problem->unmakeMove(moves[i]);
        EXPECT_EQ(boardAsFen(*problem), fens[i]) << i;
    }
}

TEST(Problem, PrepareReadsTheFile) {
    const auto problem = loadForTest("rules_lone_kings.txt");
    EXPECT_EQ(problem->firstSide, Black);
    EXPECT_EQ(boardAsFen(*problem), "8/8/8/8/8/8/8/k6K");
}
