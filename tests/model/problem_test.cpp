#include <gtest/gtest.h>

#include "model/problem.h"
#include "rules/generator.h"
#include "tests/support/fixtures.h"

TEST(PieceCode, MatchesTheFileFormat) {
    EXPECT_EQ(pieceCode(Pawn, White), 0);
    EXPECT_EQ(pieceCode(Rook, Black), 3);
    EXPECT_EQ(pieceCode(Queen, Black), 9);
    EXPECT_EQ(kingCode(White), 10);
    EXPECT_EQ(kingCode(Black), 11);
    EXPECT_EQ(opponent(White), Black);
    EXPECT_EQ(opponent(Black), White);
}

TEST(Directions, CopiesTheTableInIndexOrder) {
    Problem problem;
    problem.initDirections();
    const int expected[16][2] = {{0, 1},  {0, -1},  {1, 0},  {-1, 0},  {1, 1},  {1, -1},
                                 {-1, 1}, {-1, -1}, {-2, 1}, {-1, 2},  {1, 2},  {2, 1},
                                 {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(problem.directions[k].row, expected[k][0]) << k;
        EXPECT_EQ(problem.directions[k].col, expected[k][1]) << k;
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

// Every generated move of both sides, promotions and captures included, made and unmade.
TEST(MakeMove, MakeAndUnmakeOfEveryGeneratedMoveRestoresAllCells) {
    const char* positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N",
        "r3k2r/1P4P1/8/3Qq3/8/8/1p4p1/R3K2R",
        "P6p/8/8/8/8/8/8/p6P",
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        auto problem = problemFromFen(fen);
        for (const int side : {White, Black}) {
            MoveBuffer moves;
            generateInto(*problem, side, moves);
            for (int i = 0; i < moves.count; ++i) {
                Move move = moves.moves[static_cast<std::size_t>(i)];
                problem->makeMove(move);
                problem->unmakeMove(move);
                ASSERT_EQ(boardAsFen(*problem), fen);
            }
        }
    }
}
