#pragma once

// What the search asks of a king's lines before it plays a move: from which squares each kind of
// piece would check it, which pieces check it now and where a check can be stopped, which pieces
// of its own colour are pinned to it, and which line a piece uncovers by leaving it. All of it is
// read from the position's square sets; the board holds at most one king per colour.
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>

#include "model/problem.h"
#include "rules/attack.h"

// For each piece type, the squares from which such a piece of the attacking colour would attack
// a king, with the board as it stands. A king gives no check, so its entry stays empty.
struct CheckSquares {
    std::array<SquareSet, King + 1> byType{};
};

// The squares from which each kind of piece of the opponent of `side` would check the king of
// `side`; all empty when `side` has no king.
inline CheckSquares checkSquares(const Problem& problem, int side) {
    CheckSquares checks;
    const int kingIndex = problem.kingSquare(side);
    if (kingIndex < 0) return checks;
    const SquareSet orthogonal = orthogonalAttacks(kingIndex, problem.occupied());
    const SquareSet diagonal = diagonalAttacks(kingIndex, problem.occupied());
    checks.byType[Pawn] = stepMasks.pawn[side][kingIndex];
    checks.byType[Rook] = orthogonal;
    checks.byType[Knight] = stepMasks.knight[kingIndex];
    checks.byType[Bishop] = diagonal;
    checks.byType[Queen] = orthogonal | diagonal;
    return checks;
}

// The pieces attacking a king, and the squares where another piece of the king's colour could
// capture or block them: meaningful when there is exactly one.
struct CheckingPieces {
    int count = 0;
    SquareSet stops = 0;
};

// The pieces attacking the king of `side`, which must have one.
inline CheckingPieces checkingPieces(const Problem& problem, int side) {
    const int kingIndex = problem.kingSquare(side);
    assert(kingIndex >= 0);
    const SquareSet checkers = attackersOf(problem, kingIndex, opponent(side), problem.occupied());
    CheckingPieces checking;
    checking.count = std::popcount(checkers);
    for (SquareSet rest = checkers; rest != 0; rest &= rest - 1) {
        const int checker = std::countr_zero(rest);
        checking.stops |= squareBit(checker) | stepMasks.between[kingIndex][checker];
    }
    return checking;
}

// The pieces of `side` that stand alone between its king on `king` and an enemy rook, bishop or
// queen on the king's line: moving one off that line would expose the king.
inline SquareSet pinnedPieces(const Problem& problem, int side, int king, SquareSet occupied) {
    const int by = opponent(side);
    const SquareSet queens = problem.piecesOf(Queen, by);
    const SquareSet pinners = (stepMasks.orthogonal[king] & (problem.piecesOf(Rook, by) | queens)) |
                              (stepMasks.diagonal[king] & (problem.piecesOf(Bishop, by) | queens));
    SquareSet pinned = 0;
    for (SquareSet rest = pinners; rest != 0; rest &= rest - 1) {
        const SquareSet between = stepMasks.between[king][std::countr_zero(rest)] & occupied;
        if (isSingle(between) && (between & problem.colourSet(side)) != 0) pinned |= between;
    }
    return pinned;
}

// Whether a piece of `side` pinned to its king on `king` keeps to the pin's line by moving from
// `from` to `to`: towards the king or beyond itself, up to the pinner.
inline bool staysOnPinLine(int king, int from, int to) {
    return (stepMasks.between[king][to] & squareBit(from)) != 0 ||
           (stepMasks.between[king][from] & squareBit(to)) != 0;
}

// A line out from a king and the slider on it that a move off the line uncovers.
struct Discovery {
    SquareSet line = 0;
    SquareSet slider = 0;
};

// The line from `king` through `from`, where the first piece from the king stands, when the next
// piece beyond it is a slider of `side` along that line; otherwise none.
inline Discovery uncoveredLine(const Problem& problem, int king, int from, int side) {
    const auto& rays = reachTables.rays[king];
    const SquareSet occupied = problem.occupied();
    for (std::size_t k = 0; k < 8; ++k) {
        if ((rays[k] & squareBit(from)) == 0) continue;
        const SquareSet beyond = rayAttacks(from, k, occupied) & occupied;
        if (beyond == 0) return {};
        const int slider = runsUp(k) ? std::countr_zero(beyond) : 63 - std::countl_zero(beyond);
        return isLineMover(problem.at(slider), k, side) ? Discovery{rays[k], squareBit(slider)} : Discovery{};
    }
    return {};
}
