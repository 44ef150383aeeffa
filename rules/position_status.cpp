#include "rules/position_status.h"

#include <algorithm>

#include "rules/attack.h"
#include "rules/move_generator.h"
#include "rules/tracked_board.h"

bool Problem::isInCheck(int side) const {
    // Every king of the side counts, as with the literal test; a board without one is never in
    // check.
    for (int index = 0; index < CellCount; ++index) {
        if (board[index] == kingCode(side) && isAttacked(board.get(), index, opponent(side))) return true;
    }
    return false;
}

PositionStatus Problem::positionStatus(int side) {
    const int* cells = board.get();
    const bool oneKingEachAtMost = std::count(cells, cells + CellCount, kingCode(White)) <= 1 &&
                                   std::count(cells, cells + CellCount, kingCode(Black)) <= 1;
    if (oneKingEachAtMost) {
        TrackedBoard tracked(*this);
        if (tracked.kingAttacked(side)) return tracked.canEscapeCheck(side) ? Playable : Checkmate;
        const bool anyLegal = tracked.forEachLegalMove(side, [](const Move&) { return true; });
        return anyLegal ? Playable : Stalemate;
    }
    // No position file gets a second king of a colour past the check; such a board is in check
    // when any of its kings is attacked, and only a move that leaves none attacked is legal.
    const bool inCheck = isInCheck(side);
    const bool anyLegal = forEachPseudoLegalMove(*this, side, [&](const Move& generated) {
        Move move = generated;
        makeMove(move);
        const bool legal = !isInCheck(side);
        unmakeMove(move);
        return legal;
    });
    if (anyLegal) return Playable;
    return inCheck ? Checkmate : Stalemate;
}
