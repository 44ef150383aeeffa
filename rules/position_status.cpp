#include "rules/attack.h"
#include "rules/move_generator.h"
#include "rules/position_status.h"

bool Problem::isInCheck(int side) const {
    // Every king of the side counts, as with the literal test; a board without one is never in
    // check.
    for (int index = 0; index < CellCount; ++index) {
        if (board[index] == kingCode(side) && isAttacked(board.get(), index, opponent(side))) return true;
    }
    return false;
}

PositionStatus Problem::positionStatus(int side) {
    const bool inCheck = isInCheck(side);
    // Any legal move will do, so the moves are tried as they are generated; each is unmade
    // before the generator reads the board again.
    bool anyLegal = false;
    forEachPseudoLegalMove(*this, side, [&](const Move& generated) {
        if (anyLegal) return;
        Move move = generated;
        makeMove(move);
        anyLegal = !isInCheck(side);
        unmakeMove(move);
    });
    if (anyLegal) return Playable;
    return inCheck ? Checkmate : Stalemate;
}
