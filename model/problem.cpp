#include "model/problem.h"

#include <algorithm>

Problem::Problem() : board(std::make_unique<int[]>(CellCount)) {
    std::fill_n(board.get(), CellCount, Empty);
}

Problem::Problem(const std::string& fileName, std::ostream& echo) : Problem() { solve(fileName, echo); }

Problem::~Problem() = default;

void Problem::initDirections() { directions = moveData; }

std::optional<Failure> Problem::prepare(const std::string& fileName, std::ostream& echo) {
    if (auto failure = loadPosition(fileName, echo)) return failure;
    if (auto failure = checkPosition()) return failure;
    initDirections();
    return std::nullopt;
}
