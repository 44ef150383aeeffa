// The fast search must give the literal one's answer and leave the uncertain flag as the literal
// one does, on every call: the verdict line reads both. Any disagreement is a fault in the fast
// search, reported with the smallest board (pieces removed one at a time) that still shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/problem.h"
#include "search/literal_search.h"
#include "tests/support/fixtures.h"

namespace {

struct Outcome {
    bool mates;
    bool uncertain;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << (outcome.mates ? "mates" : "no mate") << (outcome.uncertain ? ", uncertain" : ", certain");
}

Outcome fastOutcome(Problem& problem, int side, int depth) {
    problem.uncertain = 0;
    const bool mates = problem.searchMate(side, depth);
    return {mates, problem.uncertain != 0};
}

Outcome literalOutcome(Problem& problem, int side, int depth) {
    problem.uncertain = 0;
    const bool mates = literalSearchMate(problem, side, depth);
    return {mates, problem.uncertain != 0};
}

bool disagree(Problem& problem, int side, int depth) {
    return fastOutcome(problem, side, depth) != literalOutcome(problem, side, depth);
}

// Takes pieces other than the kings off while the searches still disagree, so that a failure
// names a board small enough to reason about.
std::string shrunkBoard(Problem& problem, int side, int depth) {
    for (bool removed = true; removed;) {
        removed = false;
        for (int row = 0; row < BoardSize; ++row) {
            for (int col = 0; col < BoardSize; ++col) {
                const int code = problem.cell(row, col);
                if (code == Empty || pieceType(code) == King) continue;
                problem.cell(row, col) = Empty;
                if (disagree(problem, side, depth)) {
                    removed = true;
                } else {
                    problem.cell(row, col) = code;
                }
            }
        }
    }
    return boardAsFen(problem);
}

// How often each verdict turned up, so that a sample can show it is not all one kind.
struct Tally {
    int mates = 0;
    int uncertainOnly = 0;
    int certainNoMate = 0;

    void add(const Outcome& outcome) {
        if (outcome.mates) {
            ++mates;
        } else if (outcome.uncertain) {
            ++uncertainOnly;
        } else {
            ++certainNoMate;
        }
    }
};

// Both searches from the same board, from depth -1 up: for the side that moves first down to
// `deepest`, for the other side to depth 0 at most, as depth 1 of the literal search is dear.
// Both must leave the board as they found it.
void expectSameOutcomes(Problem& problem, int deepest, Tally& tally) {
    const std::string before = boardAsFen(problem);
    for (const int side : {White, Black}) {
        const int last = side == problem.firstSide ? deepest : std::min(deepest, 0);
        for (int depth = -1; depth <= last; ++depth) {
            const Outcome literal = literalOutcome(problem, side, depth);
            ASSERT_EQ(boardAsFen(problem), before) << "literal search, side " << side << ", depth " << depth;
            const Outcome fast = fastOutcome(problem, side, depth);
            ASSERT_EQ(boardAsFen(problem), before) << "fast search, side " << side << ", depth " << depth;
            tally.add(literal);
            if (fast == literal) continue;
            ADD_FAILURE() << "side " << side << ", depth " << depth << " on " << before << ": fast " << fast
                          << ", literal " << literal << "; smallest board showing it: "
                          << shrunkBoard(problem, side, depth);
            return;
        }
    }
}

// Random boards that pass the position check: one king each, a few other pieces of either colour
// anywhere, pawns on their promotion rows included. Whether a king stands attacked is chosen:
// the searches only ever make legal moves, so a king can be taken only when the side not to move
// is in check from the start, as in a file the position check lets through.
class RandomBoards {
public:
    enum Kind { NoKingAttacked, SomeKingAttacked };

    RandomBoards(std::uint32_t seed, Kind kind) : engine_(seed), kind_(kind) {}

    // What the pieces besides the kings are drawn from.
    enum Mix {
        Mixed,      // mostly long-range pieces, a third of them black
        WhiteOnly,  // the same, all white: against a lone king stalemates come often
        Sheltered,  // the black king on row 0 behind its pawns, white attackers, black defenders:
                    // checks that a block, a capture or a pawn's step may still answer
    };

    // A board with up to `maxOthers` pieces besides the kings.
    std::unique_ptr<Problem> next(int maxOthers, Mix mix) {
        for (;;) {
            auto problem = std::make_unique<Problem>();
            // Mates are rare on boards drawn evenly; a black king on the edge, a white king
            // near it and mostly white, mostly long-range pieces make them common.
            const Square blackKing = mix == Sheltered ? Square{0, pick(BoardSize)}
                                     : pick(4) > 0    ? edgeSquare()
                                                      : anySquare();
            problem->cell(blackKing.row, blackKing.col) = kingCode(Black);
            if (mix == Sheltered) shelter(*problem, blackKing);
            if (pick(2) == 0) {
                placeNear(*problem, kingCode(White), blackKing);
            } else {
                place(*problem, kingCode(White));
            }
            const int others = pick(maxOthers + 1);
            for (int i = 0; i < others; ++i) {
                place(*problem, mix == Sheltered ? attackerOrDefender() : longRangePiece(mix == WhiteOnly));
            }
            if (problem->checkPosition()) continue;
            const bool attacked = problem->isInCheck(White) || problem->isInCheck(Black);
            if (attacked != (kind_ == SomeKingAttacked)) continue;
            problem->firstSide = pick(2);
            return problem;
        }
    }

private:
    // Plain modulo on the engine, whose sequence the standard fixes, so every platform draws
    // the same boards (the standard distributions may differ between libraries).
    int pick(int count) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(count)); }

    struct Square {
        int row;
        int col;
    };

    int longRangePiece(bool whiteOnly) {
        constexpr int types[] = {Pawn, Pawn, Rook, Rook, Knight, Bishop, Queen, Queen};
        return pieceCode(types[pick(8)], !whiteOnly && pick(3) == 0 ? Black : White);
    }

    int attackerOrDefender() {
        constexpr int codes[] = {
            pieceCode(Rook, White),   pieceCode(Queen, White), pieceCode(Bishop, White),
            pieceCode(Knight, White), pieceCode(Pawn, White),  pieceCode(Pawn, White),
            pieceCode(Knight, Black), pieceCode(Bishop, Black), pieceCode(Rook, Black),
            pieceCode(Pawn, Black),   pieceCode(Pawn, Black),  pieceCode(Queen, Black),
        };
        return codes[pick(12)];
    }

    // Black pawns on the squares in front of the king, now and then one row further on.
    void shelter(Problem& problem, Square king) {
        for (int col = king.col - 1; col <= king.col + 1; ++col) {
            const int row = pick(4) == 0 ? 2 : 1;
            if (onBoard(row, col) && pick(3) > 0) problem.cell(row, col) = pieceCode(Pawn, Black);
        }
    }

    Square anySquare() { return {pick(BoardSize), pick(BoardSize)}; }

    Square edgeSquare() {
        const int along = pick(BoardSize);
        const int edge = pick(2) * (BoardSize - 1);
        return pick(2) == 0 ? Square{edge, along} : Square{along, edge};
    }

    void place(Problem& problem, int code) {
        Square square = anySquare();
        while (problem.cell(square.row, square.col) != Empty) square = anySquare();
        problem.cell(square.row, square.col) = code;
    }

    // Within two rows and two columns of `near`, or anywhere if that is all taken.
    void placeNear(Problem& problem, int code, Square near) {
        for (int tries = 0; tries < 16; ++tries) {
            const int row = near.row + pick(5) - 2;
            const int col = near.col + pick(5) - 2;
            if (onBoard(row, col) && problem.cell(row, col) == Empty) {
                problem.cell(row, col) = code;
                return;
            }
        }
        place(problem, code);
    }

    std::mt19937 engine_;
    Kind kind_;
};

// Small boards to depth 1, where the literal search is cheap, and crowded ones to depth 0. Against
// a lone black king stalemates come often, and a stalemate must not pass for a mate. `share`
// thins every sample out.
void expectSameOutcomesOnRandomBoards(RandomBoards::Kind kind, int share) {
    const struct {
        std::uint32_t seed;
        int boards;
        int maxOthers;
        int deepest;
        RandomBoards::Mix mix;
    } samples[] = {
        {31, 80, 2, 1, RandomBoards::WhiteOnly},
        {20261220, 80, 3, 1, RandomBoards::Mixed},
        {7, 250, 5, 0, RandomBoards::Mixed},
        {5, 300, 8, 0, RandomBoards::Sheltered},
        {1993, 60, 24, 0, RandomBoards::Mixed},
    };
    Tally tally;
    for (const auto& sample : samples) {
        RandomBoards boards(sample.seed, kind);
        for (int i = 0; i < sample.boards / share; ++i) {
            auto problem = boards.next(sample.maxOthers, sample.mix);
            SCOPED_TRACE(boardAsFen(*problem));
            expectSameOutcomes(*problem, sample.deepest, tally);
            if (testing::Test::HasFailure()) return;
        }
    }
    // A sample of one verdict kind only would prove little.
    EXPECT_GT(tally.mates, 0);
    EXPECT_GT(tally.uncertainOnly, 0);
    EXPECT_GT(tally.certainNoMate, 0);
}

TEST(SearchEquivalence, AgreesOnRandomBoards) { expectSameOutcomesOnRandomBoards(RandomBoards::NoKingAttacked, 1); }

// The fast search tracks each king's square; once a king is taken that square no longer holds it.
TEST(SearchEquivalence, AgreesOnRandomBoardsWhereAKingCanBeTaken) {
    expectSameOutcomesOnRandomBoards(RandomBoards::SomeKingAttacked, 6);
}

// The published positions, sorted by name; none if the corpus is not beside the source tree.
std::vector<std::filesystem::path> corpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS_DIR, error)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::unique_ptr<Problem> loadCorpusPosition(const std::filesystem::path& file) {
    auto problem = std::make_unique<Problem>();
    std::ostringstream echo;
    if (auto failure = problem->prepare(file.string(), echo)) {
        ADD_FAILURE() << file << ": " << failure->message;
        return nullptr;
    }
    return problem;
}

int pieceCount(const Problem& problem) {
    return static_cast<int>(CellCount - std::count(problem.board.get(), problem.board.get() + CellCount, Empty));
}

TEST(SearchEquivalence, AgreesOnCorpusPositions) {
    const auto files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << CORPUS_DIR;
    // Depth 1 of the literal search costs up to seconds on a crowded board, so it runs on the
    // sparse positions and on a few crowded ones whose search is short; every position is
    // compared to depth 0 at a fixed stride.
    const std::vector<std::string> crowdedAtDepthOne = {"harvey0064.txt", "lit0419.txt", "lit0982.txt"};
    constexpr std::size_t Stride = 32;
    constexpr int SparsePieces = 8;
    Tally tally;
    int deepRuns = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].filename().string();
        auto problem = loadCorpusPosition(files[i]);
        if (!problem) continue;
        const bool deep = pieceCount(*problem) <= SparsePieces ||
                          std::find(crowdedAtDepthOne.begin(), crowdedAtDepthOne.end(), name) != crowdedAtDepthOne.end();
        if (!deep && i % Stride != 0) continue;
        SCOPED_TRACE(name);
        expectSameOutcomes(*problem, deep ? 1 : 0, tally);
        if (HasFailure()) return;
        deepRuns += deep ? 1 : 0;
    }
    EXPECT_GT(deepRuns, 0);
    EXPECT_GT(tally.mates, 0);
    EXPECT_GT(tally.certainNoMate, 0);
}

}  // namespace
