#pragma once

enum PositionStatus : int {
    Playable = 0,   // the side has at least one legal move
    Stalemate = 1,  // no legal move, and the king is not attacked
    Checkmate = 2,  // no legal move, and the king is attacked
};
