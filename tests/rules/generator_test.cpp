#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/problem.h"
#include "rules/move_generator.h"
#include "rules/move_list.h"
#include "tests/support/fixtures.h"
#include "tests/support/move_lists.h"

namespace {

// A served move without `moved`, which is checked against the origin square instead.
struct Served {
    int fromRow, fromCol, toRow, toCol, captured, placed;
    bool operator==(const Served&) const = default;
};

void PrintTo(const Served& m, std::ostream* out) {
    *out << "(" << m.fromRow << "," << m.fromCol << ")->(" << m.toRow << "," << m.toCol << ") captured "
         << m.captured << " placed " << m.placed;
}

// The moves of `side` in the order the list serves them, from every square or from one. Also
// checks what the generator guarantees of every move: `moved` and `captured` are the codes on
// the two squares, `placed` is the mover unless it is a promotion, which alone says so by its
// kind, and the board is unchanged.
std::vector<Served> served(const Problem& problem, int side, int fromRow = -1, int fromCol = -1) {
    const std::string before = boardAsFen(problem);
    std::vector<Served> moves;
    auto list = problem.generateMoves(side);
    while (!list->isEmpty()) {
        const auto move = list->popFront();
        EXPECT_EQ(move->moved, problem.cell(move->fromRow, move->fromCol));
        EXPECT_EQ(move->captured, problem.cell(move->toRow, move->toCol));
        const bool promotion = pieceType(move->moved) == Pawn && move->toRow == promotionRow(side);
        if (!promotion) {
            EXPECT_EQ(move->placed, move->moved);
        }
        EXPECT_EQ(move->kind, promotion ? MoveKind::Promotion : MoveKind::Normal);
        if (fromRow == -1 || (move->fromRow == fromRow && move->fromCol == fromCol)) {
            moves.push_back(
                {move->fromRow, move->fromCol, move->toRow, move->toCol, move->captured, move->placed});
        }
    }
    EXPECT_EQ(boardAsFen(problem), before);
    return moves;
}

constexpr int WP = pieceCode(Pawn, White), BP = pieceCode(Pawn, Black);
constexpr int WN = pieceCode(Knight, White), BN = pieceCode(Knight, Black);
constexpr int WR = pieceCode(Rook, White), BR = pieceCode(Rook, Black);
constexpr int WB = pieceCode(Bishop, White), BB = pieceCode(Bishop, Black);
constexpr int WQ = pieceCode(Queen, White), BQ = pieceCode(Queen, Black);
constexpr int WK = pieceCode(King, White);
constexpr int E = Empty;

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Squares are visited row by row, so for White the knights on row 7 come last and are served
// first; each pawn's double step is pushed right after its single step and served before it.
TEST(Generator, ServesTheStartPositionInReverseOfGeneration) {
    const std::vector<Served> expected = {
        {7, 6, 5, 5, E, WN}, {7, 6, 5, 7, E, WN}, {7, 1, 5, 0, E, WN}, {7, 1, 5, 2, E, WN},
        {6, 7, 4, 7, E, WP}, {6, 7, 5, 7, E, WP}, {6, 6, 4, 6, E, WP}, {6, 6, 5, 6, E, WP},
        {6, 5, 4, 5, E, WP}, {6, 5, 5, 5, E, WP}, {6, 4, 4, 4, E, WP}, {6, 4, 5, 4, E, WP},
        {6, 3, 4, 3, E, WP}, {6, 3, 5, 3, E, WP}, {6, 2, 4, 2, E, WP}, {6, 2, 5, 2, E, WP},
        {6, 1, 4, 1, E, WP}, {6, 1, 5, 1, E, WP}, {6, 0, 4, 0, E, WP}, {6, 0, 5, 0, E, WP},
    };
    EXPECT_EQ(served(*problemFromFen(StartFen), White), expected);
}

// Black's pawns stand after its knights in the visiting order, so a pawn is served first.
TEST(Generator, ServesBlacksPawnsBeforeItsKnightsInTheStartPosition) {
    const auto moves = served(*problemFromFen(StartFen), Black);
    ASSERT_EQ(moves.size(), 20u);
    EXPECT_EQ(moves.front(), (Served{1, 7, 3, 7, E, BP}));
    EXPECT_EQ(moves[1], (Served{1, 7, 2, 7, E, BP}));
    EXPECT_EQ(moves[16], (Served{0, 6, 2, 5, E, BN}));
    EXPECT_EQ(moves.back(), (Served{0, 1, 2, 2, E, BN}));
}

// The moves one piece of a position is served, in serving order.
struct PieceCase {
    const char* what;
    const char* fen;
    int side, row, col;
    std::vector<Served> expected;
};

// One hand-checked list per piece kind, with a capture and a piece of its own colour in the
// way: directions in table order, each slide outwards, served in reverse.
// clang-format off
const PieceCase goldenCases[] = {
    {"rook", "8/2n5/8/8/2R2P2/8/8/8", White, 4, 2,
     {{4, 2, 1, 2, BN, WR}, {4, 2, 2, 2, E, WR}, {4, 2, 3, 2, E, WR}, {4, 2, 7, 2, E, WR},
      {4, 2, 6, 2, E, WR}, {4, 2, 5, 2, E, WR}, {4, 2, 4, 0, E, WR}, {4, 2, 4, 1, E, WR},
      {4, 2, 4, 4, E, WR}, {4, 2, 4, 3, E, WR}}},
    {"knight", "8/8/3r4/8/4N3/6P1/8/8", White, 4, 4,
     {{4, 4, 6, 3, E, WN}, {4, 4, 5, 2, E, WN}, {4, 4, 3, 2, E, WN}, {4, 4, 2, 3, BR, WN},
      {4, 4, 6, 5, E, WN}, {4, 4, 3, 6, E, WN}, {4, 4, 2, 5, E, WN}}},
    {"bishop", "8/8/8/4p3/8/2B5/1P6/8", White, 5, 2,
     {{5, 2, 3, 0, E, WB}, {5, 2, 4, 1, E, WB}, {5, 2, 3, 4, BP, WB}, {5, 2, 4, 3, E, WB},
      {5, 2, 7, 4, E, WB}, {5, 2, 6, 3, E, WB}}},
    {"queen", "8/8/3n1q2/8/5P2/8/8/8", Black, 2, 5,
     {{2, 5, 0, 3, E, BQ}, {2, 5, 1, 4, E, BQ}, {2, 5, 0, 7, E, BQ}, {2, 5, 1, 6, E, BQ},
      {2, 5, 7, 0, E, BQ}, {2, 5, 6, 1, E, BQ}, {2, 5, 5, 2, E, BQ}, {2, 5, 4, 3, E, BQ},
      {2, 5, 3, 4, E, BQ}, {2, 5, 4, 7, E, BQ}, {2, 5, 3, 6, E, BQ}, {2, 5, 0, 5, E, BQ},
      {2, 5, 1, 5, E, BQ}, {2, 5, 4, 5, WP, BQ}, {2, 5, 3, 5, E, BQ}, {2, 5, 2, 4, E, BQ},
      {2, 5, 2, 7, E, BQ}, {2, 5, 2, 6, E, BQ}}},
    // Legality is not the generator's concern: the step next to the black king is listed.
    {"king", "8/8/8/8/8/3k4/4Pn2/4K3", White, 7, 4,
     {{7, 4, 6, 3, E, WK}, {7, 4, 6, 5, BN, WK}, {7, 4, 7, 3, E, WK}, {7, 4, 7, 5, E, WK}}},
    // Captures towards the lower column are pushed first, so the higher one is served first.
    {"white pawn", "8/8/8/8/8/2n1b3/3P4/8", White, 6, 3,
     {{6, 3, 5, 4, BB, WP}, {6, 3, 5, 2, BN, WP}, {6, 3, 4, 3, E, WP}, {6, 3, 5, 3, E, WP}}},
    {"black pawn", "8/4p3/3n1B2/8/8/8/8/8", Black, 1, 4,
     {{1, 4, 2, 5, WB, BP}, {1, 4, 3, 4, E, BP}, {1, 4, 2, 4, E, BP}}},
};
// clang-format on

TEST(Generator, ServesEachPieceKindsMovesInItsGoldenOrder) {
    for (const auto& c : goldenCases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
        EXPECT_EQ(served(*problemFromFen(c.fen), c.side, c.row, c.col), c.expected);
    }
}

// The four promotion pieces are pushed rook, knight, bishop, queen, so the queen is served
// first; captures onto the last row promote in the same way.
TEST(Generator, PromotesToEachPieceQueenServedFirst) {
    // clang-format off
    const struct {
        const char* fen;
        int side;
        std::vector<Served> expected;
    } cases[] = {
        // The placed codes as the file format numbers them.
        {"8/3P4/8/8/8/8/8/8", White,
         {{1, 3, 0, 3, E, 8}, {1, 3, 0, 3, E, 6}, {1, 3, 0, 3, E, 4}, {1, 3, 0, 3, E, 2}}},
        {"2n1b3/3P4/8/8/8/8/8/8", White,
         {{1, 3, 0, 4, BB, WQ}, {1, 3, 0, 4, BB, WB}, {1, 3, 0, 4, BB, WN}, {1, 3, 0, 4, BB, WR},
          {1, 3, 0, 2, BN, WQ}, {1, 3, 0, 2, BN, WB}, {1, 3, 0, 2, BN, WN}, {1, 3, 0, 2, BN, WR},
          {1, 3, 0, 3, E, WQ}, {1, 3, 0, 3, E, WB}, {1, 3, 0, 3, E, WN}, {1, 3, 0, 3, E, WR}}},
        {"8/8/8/8/8/8/5p2/5rR1", Black,
         {{6, 5, 7, 6, WR, BQ}, {6, 5, 7, 6, WR, BB}, {6, 5, 7, 6, WR, BN}, {6, 5, 7, 6, WR, BR}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(served(*problemFromFen(c.fen), c.side, c.expected[0].fromRow, c.expected[0].fromCol),
                  c.expected);
    }
}

// Pawn steps that must not be generated, each shown by the one pawn of the case.
// clang-format off
const PieceCase pawnCases[] = {
    {"white pawn on its promotion row", "3P4/2n1n3/8/8/8/8/8/8", White, 0, 3, {}},
    {"black pawn on its promotion row", "8/8/8/8/8/8/2N1N3/3p4", Black, 7, 3, {}},
    {"pawns in the corners of their promotion rows", "P6P/8/8/8/8/8/8/p6p", White, 0, 0, {}},
    {"blocked by an enemy on the start row", "8/8/8/8/8/3n4/3P4/8", White, 6, 3, {}},
    {"blocked by its own piece on the start row", "8/8/8/8/8/3N4/3P4/8", White, 6, 3, {}},
    {"black pawn blocked on its start row", "8/3p4/3Q4/8/8/8/8/8", Black, 1, 3, {}},
    {"second square blocked", "8/8/8/8/3n4/8/3P4/8", White, 6, 3, {{6, 3, 5, 3, E, WP}}},
    {"black pawn's second square blocked", "8/3p4/8/3P4/8/8/8/8", Black, 1, 3, {{1, 3, 2, 3, E, BP}}},
    {"no capture of its own piece", "8/8/8/8/8/2N1B3/3P4/8", White, 6, 3,
     {{6, 3, 4, 3, E, WP}, {6, 3, 5, 3, E, WP}}},
    {"no double step off the start row", "8/8/8/8/8/3P4/8/8", White, 5, 3, {{5, 3, 4, 3, E, WP}}},
    {"white pawn behind its start row", "8/8/8/8/8/8/8/3P4", White, 7, 3, {{7, 3, 6, 3, E, WP}}},
    {"black pawn behind its start row", "3p4/8/8/8/8/8/8/8", Black, 0, 3, {{0, 3, 1, 3, E, BP}}},
    // The neighbours of (3,-1) and (4,8) in memory hold enemies that must not be captured.
    {"left edge does not wrap", "8/8/7r/1r6/P5r1/n6P/8/8", White, 4, 0,
     {{4, 0, 3, 1, BR, WP}, {4, 0, 3, 0, E, WP}}},
    {"right edge does not wrap", "8/8/7r/1r6/P5r1/n6P/8/8", White, 5, 7,
     {{5, 7, 4, 6, BR, WP}, {5, 7, 4, 7, E, WP}}},
};
// clang-format on

TEST(Generator, GeneratesOnlyThePawnStepsTheBoardAllows) {
    for (const auto& c : pawnCases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
        EXPECT_EQ(served(*problemFromFen(c.fen), c.side, c.row, c.col), c.expected);
    }
    EXPECT_TRUE(served(*problemFromFen("P6P/8/8/8/8/8/8/p6p"), White).empty());
    EXPECT_TRUE(served(*problemFromFen("P6P/8/8/8/8/8/8/p6p"), Black).empty());
}

// Counts of a lone piece on an empty board: the slides reach the edges and stop there.
// clang-format off
const struct {
    const char* fen;
    int side;
    std::size_t count;
} countCases[] = {
    {"R7/8/8/8/8/8/8/8", White, 14}, {"7r/8/8/8/8/8/8/8", Black, 14},
    {"8/8/8/8/8/8/8/R7", White, 14}, {"8/8/8/8/8/8/8/7R", White, 14},
    {"8/8/8/3Q4/8/8/8/8", White, 27}, {"8/8/8/8/4q3/8/8/8", Black, 27},
    {"N7/8/8/8/8/8/8/8", White, 2}, {"7n/8/8/8/8/8/8/8", Black, 2},
    {"8/8/8/8/8/8/8/N7", White, 2}, {"8/8/8/8/8/8/8/7N", White, 2},
    {"8/8/8/3B4/8/8/8/8", White, 13}, {"b7/8/8/8/8/8/8/8", Black, 7},
    {"8/8/8/3K4/8/8/8/8", White, 8}, {"8/8/8/8/8/8/8/7k", Black, 3},
    {"8/8/8/8/8/8/8/8", White, 0},
};
// clang-format on

TEST(Generator, CountsTheMovesOfALonePiece) {
    for (const auto& c : countCases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(served(*problemFromFen(c.fen), c.side).size(), c.count);
        EXPECT_TRUE(served(*problemFromFen(c.fen), opponent(c.side)).empty());
    }
}

// The visitors see the list's moves in generation order (forEachPseudoLegalMove, forEachPieceMove)
// or in serving order (forEachMoveInServingOrder), and stop at the first visit that returns true.
TEST(Generator, VisitorsSeeTheListsMovesAndStopWhereTheyAsk) {
    const auto problem = problemFromFen("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N");
    for (const int side : {White, Black}) {
        SCOPED_TRACE(side);
        const std::vector<Move> generated = generatedMoves(*problem, side);
        const std::vector<Move> serving(generated.rbegin(), generated.rend());
        const struct {
            const char* name;
            bool (*visitAll)(const Problem&, int, const std::function<bool(const Move&)>&);
            const std::vector<Move>& expected;
        } visitors[] = {
            {"generation order",
             [](const Problem& p, int s, const std::function<bool(const Move&)>& v) {
                 return forEachPseudoLegalMove(p, s, v);
             },
             generated},
            {"serving order",
             [](const Problem& p, int s, const std::function<bool(const Move&)>& v) {
                 return forEachMoveInServingOrder(p, s, v);
             },
             serving},
        };
        for (const auto& visitor : visitors) {
            SCOPED_TRACE(visitor.name);
            for (const std::size_t stopAfter :
                 {std::size_t{1}, generated.size() / 2, generated.size(), std::size_t{0}}) {
                std::vector<Move> seen;
                const bool stopped = visitor.visitAll(*problem, side, [&](const Move& move) {
                    seen.push_back(move);
                    return seen.size() == stopAfter;
                });
                const std::size_t expectedCount = stopAfter == 0 ? generated.size() : stopAfter;
                EXPECT_EQ(stopped, stopAfter != 0);
                const std::vector<Move> prefix(
                    visitor.expected.begin(),
                    visitor.expected.begin() + static_cast<std::ptrdiff_t>(expectedCount));
                EXPECT_TRUE(seen == prefix) << "stop after " << stopAfter << ": " << seen;
            }
        }
        // One piece at a time: the list's moves from that square, in the same order.
        for (int from = 0; from < CellCount; ++from) {
            const int code = problem->at(from);
            if (code == Empty || pieceColour(code) != side) continue;
            std::vector<Move> expected;
            for (const Move& move : generated) {
                if (cellIndex(move.fromRow, move.fromCol) == from) expected.push_back(move);
            }
            std::vector<Move> seen;
            EXPECT_FALSE(forEachPieceMove(*problem, from, [&](const Move& move) {
                seen.push_back(move);
                return false;
            }));
            EXPECT_TRUE(seen == expected) << "from " << from << ": " << seen;
        }
    }
}

}  // namespace
