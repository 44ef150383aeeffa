/*
 * Pushes a copy of each pseudo-legal move to the front of a heap list, so popFront serves the last
 * generated first.
 */
#include "rules/move_generator.h"

#include "rules/move_list.h"

std::unique_ptr<MoveList> Problem::generateMoves(int side) const {
    auto list = std::make_unique<MoveList>();
    forEachPseudoLegalMove(*this, side, [&list](const Move& move) {
        list->pushFront(std::make_unique<Move>(move));
        return false;
    });
    return list;
}
