#include <gtest/gtest.h>

#include <random>

#include "model/problem.h"
#include "search/literal_search.h"
#include "tests/support/fixtures.h"

namespace {

struct Outcome {
    bool mates;
    unsigned char uncertain;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << (outcome.mates ? "mates" : "no mate") << (outcome.uncertain != 0 ? ", uncertain" : "");
}

Outcome fastOutcome(Problem& problem, int side, int depth) {
    problem.uncertain = 0;
    const bool mates = problem.searchMate(side, depth);
    return {mates, problem.uncertain};
}

Outcome literalOutcome(Problem& problem, int side, int depth) {
    problem.uncertain = 0;
    const bool mates = literalSearchMate(problem, side, depth);
    return {mates, problem.uncertain};
}

// A few pieces at random squares, one king each, not yet checked for anything else.
void placeRandomPieces(Problem& problem, std::mt19937& random) {
    std::fill_n(problem.board.get(), CellCount, Empty);
    // Plain remainders of the engine's output draw the same boards with every standard library.
    const auto pick = [&random](unsigned count) { return static_cast<int>(random() % count); };
    const auto placeOnEmpty = [&](int code) {
        for (;;) {
            const int index = pick(CellCount);
            if (problem.board[index] != Empty) continue;
            problem.board[index] = code;
            return;
        }
    };
    placeOnEmpty(kingCode(White));
    placeOnEmpty(kingCode(Black));
    const int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) placeOnEmpty(pick(10));  // pawn to queen, either colour
}

}  // namespace

// When the side not to move is in check, the first move may take its king. A side without a
// king is never in check from then on, so it cannot be mated and all its moves are legal; the
// fast search must see that exactly as the literal one does.
TEST(SearchMate, AgreesWithTheLiteralSearchWhenAKingCanBeTaken) {
    const struct {
        const char* placement;
        int side;
    } cases[] = {
        {"k7/8/8/8/8/8/8/R6K", White},          // the lone black king can only be taken
        {"k7/p7/8/8/8/8/6PP/R5QK", White},      // Black keeps a pawn after losing its king
        {"k6r/8/8/8/8/8/8/7K", Black},          // White's king in the rook's line, Black first
        {"k6r/8/8/8/8/8/1Q6/7K", Black},        // White keeps a queen that could still mate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        auto problem = problemFromFen(c.placement, c.side);
        for (const int depth : {0, 1}) {
            EXPECT_EQ(fastOutcome(*problem, c.side, depth), literalOutcome(*problem, c.side, depth)) << depth;
        }
    }

    std::mt19937 random(20261220);
    Problem problem;
    int compared = 0;
    while (compared < 200) {
        placeRandomPieces(problem, random);
        const int side = compared % 2 == 0 ? White : Black;
        if (problem.checkPosition() || !problem.isInCheck(opponent(side))) continue;
        SCOPED_TRACE(boardAsFen(problem));
        ASSERT_EQ(fastOutcome(problem, side, 1), literalOutcome(problem, side, 1)) << "side " << side;
        ++compared;
    }
}
