#include "rules/mate_in_one.h"

#include "rules/tracked_board.h"

bool hasMateInOne(Problem& problem, int side) { return TrackedBoard(problem).matesInOne(side); }

std::vector<Move> mateInOneMoves(Problem& problem, int side) {
    TrackedBoard board(problem);
    std::vector<Move> mates;
    board.forEachLegalMove(side, [&](const Move& legal) {
        Move move = legal;
        board.play(move);
        if (board.hasJustMated(side)) mates.push_back(move);
        board.undo(move);
        return false;
    });
    return mates;
}
