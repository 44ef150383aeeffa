#include "rules/attack.h"
#include "rules/generator.h"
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
    MoveBuffer buffer;
    generateInto(*this, side, buffer);
    for (int i = 0; i < buffer.count; ++i) {
        Move& move = buffer.moves[static_cast<std::size_t>(i)];
        makeMove(move);
        const bool legal = !isInCheck(side);
        unmakeMove(move);
        if (legal) return Playable;
    }
    return inCheck ? Checkmate : Stalemate;
}
