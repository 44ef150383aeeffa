// dvojtazka-solution-bench [FOLDER] [--literal_every=K] [benchmark flags]
// (FOLDER defaults to the corpus beside the source tree; K to 1, every file, 0 for none)
//
// Times the full solution of a two-mover (keys, threats, variations, tries with one refutation)
// over every "*.txt" position file of FOLDER and over the crowded positions of bench/positions,
// built with the fast rules and the straightforward way, with the literal rules, and the fast tree
// again over the folder's White-to-move and Black-to-move files apart. Each run checks its
// solutions against the other's, so a fast tree that says something else fails here.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "model/problem.h"
#include "solution/solution.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum Variant { Fast = 0, Literal = 1 };
constexpr const char* variantNames[] = {"fast", "straightforward"};

struct Position {
    std::string name;
    std::unique_ptr<Problem> problem;
    std::optional<Solution> solutions[2];  // each variant's, once computed
    bool inSample = true;                  // whether the straightforward tree is built for it
    double seconds[2] = {0, 0};            // each variant's best time, once it has run
};

using PositionSet = std::vector<Position*>;

Solution solveOnce(Problem& problem, Variant variant) {
    const SolveOptions options;  // tries with one refutation, as the program shows by default
    return variant == Fast ? solveProblem(problem, options) : solveProblemLiterally(problem, options);
}

std::vector<std::unique_ptr<Position>> loadFolder(const fs::path& folder) {
    std::vector<std::unique_ptr<Position>> positions;
    for (LoadedFile& file : loadPositionFiles(folder)) {
        auto position = std::make_unique<Position>();
        position->name = std::move(file.name);
        position->problem = std::move(file.problem);
        positions.push_back(std::move(position));
    }
    return positions;
}

// Empty when the run's solutions agree with the other variant's (computed here when missing).
std::string crossCheck(const PositionSet& set, Variant variant, std::vector<Solution>& results) {
    const auto other = static_cast<Variant>(1 - variant);
    for (std::size_t i = 0; i < set.size(); ++i) {
        Position& position = *set[i];
        if (other == Literal && !position.inSample) continue;
        if (!position.solutions[other]) position.solutions[other] = solveOnce(*position.problem, other);
        if (!sameSolution(results[i], *position.solutions[other])) {
            return position.name + ": the " + variantNames[variant] + " and " + variantNames[other] +
                   " solutions differ";
        }
        position.solutions[variant] = std::move(results[i]);
    }
    return {};
}

// A short solution is timed again, untimed by the benchmark, within a few milliseconds, so that
// the best time the per-position ratio uses is not one cold run.
void bestOfShortRuns(const PositionSet& set, Variant variant, std::vector<double>& best) {
    for (std::size_t i = 0; i < set.size(); ++i) {
        double spent = best[i];
        for (int run = 1; spent < 0.005 && run < 50; ++run) {
            const auto start = Clock::now();
            const Solution again = solveOnce(*set[i]->problem, variant);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            spent += seconds;
            best[i] = std::min(best[i], seconds);
        }
    }
}

void solveSet(benchmark::State& state, const PositionSet& set, Variant variant) {
    std::vector<Solution> results(set.size());
    std::vector<double> best(set.size(), 0);
    bool checked = false;
    for (auto _ : state) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            const auto start = Clock::now();
            results[i] = solveOnce(*set[i]->problem, variant);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (!checked || seconds < best[i]) best[i] = seconds;
        }
        if (!checked) {
            state.PauseTiming();
            const std::string error = crossCheck(set, variant, results);
            bestOfShortRuns(set, variant, best);
            state.ResumeTiming();
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                break;
            }
            checked = true;
        }
    }
    if (!checked) return;
    for (std::size_t i = 0; i < set.size(); ++i) set[i]->seconds[variant] = best[i];
    // The fast run follows the straightforward one on the same set: the smallest ratio of the two
    // times of one position is the speed-up every position gets at least.
    const bool bothTimed =
        std::all_of(set.begin(), set.end(), [](const Position* p) { return p->seconds[Literal] > 0; });
    std::size_t worst = 0;
    if (variant == Fast && bothTimed) {
        const auto ratio = [&](std::size_t i) { return set[i]->seconds[Literal] / set[i]->seconds[Fast]; };
        for (std::size_t i = 1; i < set.size(); ++i) {
            if (ratio(i) < ratio(worst)) worst = i;
        }
        state.counters["min_ratio"] = ratio(worst);
    }
    if (set.size() < 2) return;
    const auto count = static_cast<double>(set.size());
    const auto slowest = static_cast<std::size_t>(std::max_element(best.begin(), best.end()) - best.begin());
    state.counters["positions"] = count;
    state.counters["per_position"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["max_file"] = best[slowest];
    state.SetLabel("slowest " + set[slowest]->name +
                   (variant == Fast && bothTimed ? ", least faster " + set[worst]->name : ""));
}

void registerPair(const std::string& name, const PositionSet& set, const PositionSet& literalSet) {
    for (const Variant variant : {Literal, Fast}) {
        const PositionSet& own = variant == Literal ? literalSet : set;
        if (own.empty()) continue;
        std::string fullName = name + "/" + variantNames[variant];
        auto* registered = benchmark::RegisterBenchmark(
            fullName.c_str(), [own, variant](benchmark::State& state) { solveSet(state, own, variant); });
        registered->Unit(benchmark::kMillisecond);
        if (variant == Literal) registered->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = DVOJTAZKA_CORPUS_DIR;
    std::size_t literalEvery = 1;
    const auto ownFlag = [&literalEvery](std::string_view argument) {
        const auto every = numberFlag(argument, "--literal_every=");
        if (every) literalEvery = *every;
        return every.has_value();
    };
    if (!initializeBenchmark(argc, argv, folder, ownFlag)) return 1;

    const auto folderPositions = loadFolder(folder);
    const auto heavyPositions = loadFolder(DVOJTAZKA_HEAVY_DIR);
    PositionSet folderSet;
    PositionSet sample;
    for (std::size_t i = 0; i < folderPositions.size(); ++i) {
        Position* position = folderPositions[i].get();
        folderSet.push_back(position);
        // The fast run is checked against the sampled positions only.
        position->inSample = literalEvery != 0 && i % literalEvery == 0;
        if (position->inSample) sample.push_back(position);
    }
    // With a sample, the fast tree is timed on the same sample too, so the two compare directly.
    if (!folderSet.empty()) {
        const std::string folderName = "folder(" + std::to_string(folderSet.size()) + ")";
        if (sample.size() == folderSet.size()) {
            registerPair(folderName, folderSet, sample);
        } else {
            registerPair(folderName, folderSet, {});
            if (!sample.empty())
                registerPair("sample(" + std::to_string(sample.size()) + ")", sample, sample);
        }
    }
    // The two questions cost differently (Black to move asks for White's keys after every Black
    // move), so each side's share of the folder is timed apart as well.
    for (const int side : {White, Black}) {
        PositionSet ofSide;
        std::copy_if(folderSet.begin(), folderSet.end(), std::back_inserter(ofSide),
                     [side](const Position* p) { return p->problem->firstSide == side; });
        if (ofSide.empty() || ofSide.size() == folderSet.size()) continue;
        const std::string sideName = side == White ? "white_to_move(" : "black_to_move(";
        registerPair(sideName + std::to_string(ofSide.size()) + ")", ofSide, {});
    }
    for (const auto& position : heavyPositions) {
        position->inSample = literalEvery != 0;
        registerPair("heavy/" + position->name, {position.get()},
                     position->inSample ? PositionSet{position.get()} : PositionSet{});
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
