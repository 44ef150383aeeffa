#include "model/problem.h"

namespace {

constexpr int MaxPawns = 8;
// A piece whose counter exceeds this once it is counted is a surplus piece; the queen counters
// start at 1 so that a side's second queen is already its first surplus one.
constexpr int SurplusThreshold = 2;

}  // namespace

std::optional<Failure> Problem::checkPosition() const {
    int counters[King + 1][2] = {};
    counters[Queen][White] = counters[Queen][Black] = 1;
    int surplus[2] = {};
    for (int index = 0; index < CellCount; ++index) {
        const int code = at(index);
        if (code == Empty) continue;
        assert(code >= 0 && code <= kingCode(Black));
        const int type = pieceType(code);
        const int colour = pieceColour(code);
        const int count = ++counters[type][colour];
        if (type == Pawn) {
            if (count > MaxPawns) return Failure{"Spatne zadana data (prilis mno pescu)", FailureStatus};
        } else if (type == King) {
            if (count > 1) return Failure{"Spatne zadana data (kral muze byt pouze jeden)", FailureStatus};
        } else if (count > SurplusThreshold) {
            ++surplus[colour];
        }
    }
    for (const int colour : {White, Black}) {
        if (counters[King][colour] < 1) return Failure{"Spatne zadana data (chybi kral)", FailureStatus};
        if (surplus[colour] + counters[Pawn][colour] > MaxPawns) {
            return Failure{"Spatne zadana data (prilis mnoho figurek)", FailureStatus};
        }
    }
    return std::nullopt;
}

std::optional<Failure> Problem::prepare(const std::string& fileName, std::ostream& echo) {
    if (auto failure = loadPosition(fileName, echo)) return failure;
    return checkPosition();
}
