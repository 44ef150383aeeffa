#include "rules/position_status.h"

#include <bit>

#include "rules/attack.h"
#include "rules/check_escape.h"
#include "rules/legality.h"
#include "rules/move_generator.h"

bool Problem::isInCheck(int side) const {
    // Every king of the side counts, as with the literal test; a board without one is never in
    // check.
    for (SquareSet kings = piecesOf(King, side); kings != 0; kings &= kings - 1) {
        if (isAttackedBy(*this, std::countr_zero(kings), opponent(side))) return true;
    }
    return false;
}

PositionStatus Problem::positionStatus(int side) {
    const bool oneKingEachAtMost =
        std::popcount(piecesOf(King, White)) <= 1 && std::popcount(piecesOf(King, Black)) <= 1;
    if (oneKingEachAtMost) {
        if (kingAttacked(*this, side)) return canEscapeCheck(*this, side) ? Playable : Checkmate;
        const bool anyLegal = forEachLegalMove(*this, side, [](const Move&) { return true; });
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
