#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "model/problem.h"
#include "solution/solution.h"

// The solution tree, written once over a Rules type (rules/rule_sets.h) so that the fast and
// the literal rules build it along the same path and can be compared.
namespace solution_detail {

template <class Rules>
class Tree {
public:
    Tree(Problem& problem, const SolveOptions& options) : problem_(problem), options_(options) {}

    Solution build() {
        Solution solution;
        solution.toMove = problem_.firstSide;
        if (problem_.firstSide == White) {
            solveWhite(solution);
        } else {
            solveBlack(solution);
        }
        return solution;
    }

private:
    // A first move and what it leads to; refutations are counted up to the limit only.
    enum class Outcome { ShortMate, Stalemate, Key, Fails };

    // Plays `move`, runs `body`, and takes it back, so that every exit leaves the board as it was.
    template <class Body>
    auto withMove(Move move, const Body& body) {
        const typename Rules::Undo before = Rules::play(problem_, move);
        auto result = body();
        Rules::undo(problem_, move, before);
        return result;
    }

    // After White's first move: whether it mates, stalemates, or holds against every reply; the
    // refutations found are kept until more than `limit` of them show it is not even a try.
    Outcome firstMoveOutcome(std::vector<Move>& refutations, std::size_t limit) {
        bool anyReply = false;
        Rules::forEachLegalMove(problem_, Black, [&](const Move& reply) {
            anyReply = true;
            if (withMove(reply, [&] { return Rules::hasMateInOne(problem_, White); })) return false;
            refutations.push_back(reply);
            return refutations.size() > limit;
        });
        if (!anyReply) return Rules::isInCheck(problem_, Black) ? Outcome::ShortMate : Outcome::Stalemate;
        return refutations.empty() ? Outcome::Key : Outcome::Fails;
    }

    std::vector<Move> sortedMates(int side) {
        std::vector<Move> mates = Rules::mateInOneMoves(problem_, side);
        std::sort(mates.begin(), mates.end(), moveBefore);
        return mates;
    }

    // Every legal Black move with White's mates after it; those without any are left out when
    // `matedOnly`.
    std::vector<Variation> variations(bool matedOnly) {
        std::vector<Variation> found;
        for (const Move& defence : sortedLegalMoves(Black)) {
            Variation variation{defence, withMove(defence, [&] { return sortedMates(White); })};
            if (!matedOnly || !variation.mates.empty()) found.push_back(std::move(variation));
        }
        return found;
    }

    std::vector<Move> sortedLegalMoves(int side) {
        std::vector<Move> moves = Rules::legalMoves(problem_, side);
        std::sort(moves.begin(), moves.end(), moveBefore);
        return moves;
    }

    // With the try on the board: its threat and the mates after each reply but its refutations.
    TryPlay tryPlay(const std::vector<Move>& refutations) {
        TryPlay play{std::nullopt, variations(false)};
        if (!Rules::isInCheck(problem_, Black)) play.threat = sortedMates(White);
        std::erase_if(play.variations, [&](const Variation& variation) {
            return std::any_of(refutations.begin(), refutations.end(), [&](const Move& refutation) {
                return sameSquaresAndPiece(refutation, variation.defence);
            });
        });
        return play;
    }

    // With the key on the board.
    KeySolution keySolution(const Move& key) {
        KeySolution solution{key, std::nullopt, variations(false)};
        if (!Rules::isInCheck(problem_, Black)) solution.threat = sortedMates(White);
        // A defence that lets a threat mate through does not stop the threat.
        // The phases are compared defence by defence, so they keep every one.
        const bool allDefences = options_.allDefences || options_.phases;
        if (solution.threat && !solution.threat->empty() && !allDefences) {
            const auto letsThreatThrough = [&](const Variation& variation) {
                return std::any_of(variation.mates.begin(), variation.mates.end(), [&](const Move& mate) {
                    return std::any_of(solution.threat->begin(), solution.threat->end(),
                                       [&](const Move& threat) { return sameSquaresAndPiece(mate, threat); });
                });
            };
            std::erase_if(solution.variations, letsThreatThrough);
        }
        return solution;
    }

    void solveWhite(Solution& solution) {
        const auto limit = static_cast<std::size_t>(std::max(options_.maxRefutations, 0));
        for (const Move& first : sortedLegalMoves(White)) {
            std::vector<Move> refutations;
            withMove(first, [&] {
                switch (firstMoveOutcome(refutations, limit)) {
                    case Outcome::ShortMate: solution.shortMates.push_back(first); break;
                    case Outcome::Key: solution.solutions.push_back(keySolution(first)); break;
                    case Outcome::Fails:
                        if (refutations.size() <= limit) {
                            std::sort(refutations.begin(), refutations.end(), moveBefore);
                            std::optional<TryPlay> play;
                            if (options_.phases) play = tryPlay(refutations);
                            solution.tries.push_back({first, std::move(refutations), std::move(play)});
                        }
                        break;
                    case Outcome::Stalemate:  // a draw: neither key nor try
                        break;
                }
                return 0;
            });
        }
        // Black to move in the diagram is legal only with White not in check: else no set play.
        if (options_.phases || options_.setPlay) {
            const bool blackCouldMove = !Rules::isInCheck(problem_, White);
            if (options_.phases) {
                if (blackCouldMove) solution.setPlay = variations(false);
            } else {
                solution.setPlay = blackCouldMove ? variations(true) : std::vector<Variation>();
            }
        }
        if (!solution.shortMates.empty()) {
            solution.status = SolutionStatus::Short;
        } else if (solution.solutions.size() == 1) {
            solution.status = SolutionStatus::Sound;
        } else if (solution.solutions.size() > 1) {
            solution.status = SolutionStatus::Cooked;
        } else {
            solution.status = SolutionStatus::Unsolved;
        }
    }

    // White's keys and short mates, with White to move; no tries, no variations.
    BlackDefence whiteAnswers(const Move& defence) {
        BlackDefence answers{defence, {}, {}};
        for (const Move& first : sortedLegalMoves(White)) {
            std::vector<Move> refutations;
            const Outcome outcome = withMove(first, [&] { return firstMoveOutcome(refutations, 0); });
            if (outcome == Outcome::ShortMate) answers.shortMates.push_back(first);
            if (outcome == Outcome::Key) answers.keys.push_back(first);
        }
        return answers;
    }

    void solveBlack(Solution& solution) {
        const std::vector<Move> moves = sortedLegalMoves(Black);
        for (const Move& defence : moves) {
            BlackDefence answers = withMove(defence, [&] { return whiteAnswers(defence); });
            if (answers.keys.empty() && answers.shortMates.empty())
                solution.failingDefences.push_back(defence);
            solution.defences.push_back(std::move(answers));
        }
        // Black mated already has lost; Black stalemated has drawn.
        const bool holds =
            moves.empty() ? Rules::isInCheck(problem_, Black) : solution.failingDefences.empty();
        solution.status = holds ? SolutionStatus::Holds : SolutionStatus::Fails;
    }

    Problem& problem_;
    const SolveOptions& options_;
};

}  // namespace solution_detail
