// dvojtazka-perft DEPTH FILE: counts the legal move sequences of length DEPTH from a position
// file, one line per first move, so that the move rules can be compared with another engine.

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string_view>

#include "model/line_end.h"
#include "model/problem.h"
#include "tools/perft.h"

namespace {

constexpr int UsageStatus = 2;

// DEPTH is written in decimal digits only and is at least 1.
bool parseDepth(std::string_view text, int& depth) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), depth);
    return error == std::errc() && end == text.data() + text.size() && depth >= 1;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = 0;
    if (argc != 3 || !parseDepth(argv[1], depth)) {
        std::cerr << "usage: dvojtazka-perft DEPTH FILE (DEPTH a positive integer)\n";
        return UsageStatus;
    }
    Problem problem;
    // Loading echoes comments; a stream without a buffer drops them, keeping the counts clean.
    std::ostream discarded(nullptr);
    if (auto failure = problem.prepare(argv[2], discarded)) {
        std::cout << failure->message << lineEnd;
        return failure->status;
    }
    std::uint64_t total = 0;
    for (const PerftEntry& entry : perftDivide(problem, problem.firstSide, depth)) {
        const Move& move = entry.move;
        std::cout << move.fromRow << ' ' << move.fromCol << ' ' << move.toRow << ' ' << move.toCol
                  << ' ' << move.placed << ' ' << entry.count << '\n';
        total += entry.count;
    }
    std::cout << "total " << total << lineEnd;
    return 0;
}
