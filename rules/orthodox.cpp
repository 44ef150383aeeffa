#include "rules/orthodox.h"

namespace orthodox {

OrthodoxState play(Problem& problem, Move& move) {
    const OrthodoxState before = problem.orthodox;
    problem.makeMove(move);
    switch (moveKind(move)) {
        case MoveKind::Castle: {
            const CastlingRook rook = castlingRook(move);
            problem.cell(move.toRow, rook.toCol) = problem.cell(move.toRow, rook.fromCol);
            problem.cell(move.toRow, rook.fromCol) = Empty;
            break;
        }
        case MoveKind::EnPassant:
            problem.cell(move.fromRow, move.toCol) = Empty;
            break;
        case MoveKind::Normal:
            break;
    }
    OrthodoxState& state = problem.orthodox;
    state.castling &= rightsKept[static_cast<std::size_t>(cellIndex(move.fromRow, move.fromCol))] &
                      rightsKept[static_cast<std::size_t>(cellIndex(move.toRow, move.toCol))];
    const bool doubleStep = pieceType(move.moved) == Pawn && (move.toRow - move.fromRow == 2 ||
                                                              move.fromRow - move.toRow == 2);
    state.enPassant = doubleStep ? cellIndex((move.fromRow + move.toRow) / 2, move.fromCol) : -1;
    return before;
}

void undo(Problem& problem, const Move& move, const OrthodoxState& before) {
    switch (moveKind(move)) {
        case MoveKind::Castle: {
            const CastlingRook rook = castlingRook(move);
            problem.cell(move.toRow, rook.fromCol) = problem.cell(move.toRow, rook.toCol);
            problem.cell(move.toRow, rook.toCol) = Empty;
            break;
        }
        case MoveKind::EnPassant:
            problem.cell(move.fromRow, move.toCol) = pieceCode(Pawn, opponent(pieceColour(move.moved)));
            break;
        case MoveKind::Normal:
            break;
    }
    problem.unmakeMove(move);
    problem.orthodox = before;
}

int kingSquare(const Problem& problem, int side) {
    for (int index = 0; index < CellCount; ++index) {
        if (problem.board[index] == kingCode(side)) return index;
    }
    return -1;
}

bool hasLegalMove(Problem& problem, int side) {
    return orthodox::forEachLegalMove(problem, side, [](const Move&) { return true; });
}

PositionStatus positionStatus(Problem& problem, int side) {
    if (hasLegalMove(problem, side)) return Playable;
    return isInCheck(problem, side) ? Checkmate : Stalemate;
}

bool hasJustMated(Problem& problem, int side) {
    const int defender = opponent(side);
    return isInCheck(problem, defender) && !hasLegalMove(problem, defender);
}

namespace {

// Calls found(move) for each legal mating move of `side` until it returns true.
template <class Found>
bool forEachMate(Problem& problem, int side, const Found& found) {
    return orthodox::forEachLegalMove(problem, side, [&](const Move& legal) {
        Move move = legal;
        const OrthodoxState before = play(problem, move);
        const bool mates = hasJustMated(problem, side);
        undo(problem, move, before);
        return mates && found(move);
    });
}

}  // namespace

bool hasMateInOne(Problem& problem, int side) {
    return forEachMate(problem, side, [](const Move&) { return true; });
}

std::vector<Move> mateInOneMoves(Problem& problem, int side) {
    std::vector<Move> mates;
    forEachMate(problem, side, [&](const Move& move) {
        mates.push_back(move);
        return false;
    });
    return mates;
}

}  // namespace orthodox
