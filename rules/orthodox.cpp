#include "rules/orthodox.h"

namespace orthodox {

OrthodoxState play(Problem& problem, Move& move) {
    const OrthodoxState before = problem.orthodox;
    problem.makeMove(move);
    switch (moveKind(move)) {
        case MoveKind::Castle: {
            const CastlingRook rook = castlingRook(move);
            const int rookCode = problem.cell(move.toRow, rook.fromCol);
            problem.remove(cellIndex(move.toRow, rook.fromCol));
            problem.put(cellIndex(move.toRow, rook.toCol), rookCode);
            break;
        }
        case MoveKind::EnPassant: problem.remove(cellIndex(move.fromRow, move.toCol)); break;
        case MoveKind::Normal: break;
    }
    OrthodoxState& state = problem.orthodox;
    state.castling &= rightsKept[static_cast<std::size_t>(cellIndex(move.fromRow, move.fromCol))] &
                      rightsKept[static_cast<std::size_t>(cellIndex(move.toRow, move.toCol))];
    const bool doubleStep =
        pieceType(move.moved) == Pawn && (move.toRow - move.fromRow == 2 || move.fromRow - move.toRow == 2);
    state.enPassant = doubleStep ? cellIndex((move.fromRow + move.toRow) / 2, move.fromCol) : -1;
    return before;
}

void undo(Problem& problem, const Move& move, const OrthodoxState& before) {
    switch (moveKind(move)) {
        case MoveKind::Castle: {
            const CastlingRook rook = castlingRook(move);
            const int rookCode = problem.cell(move.toRow, rook.toCol);
            problem.remove(cellIndex(move.toRow, rook.toCol));
            problem.put(cellIndex(move.toRow, rook.fromCol), rookCode);
            break;
        }
        case MoveKind::EnPassant:
            problem.put(cellIndex(move.fromRow, move.toCol),
                        pieceCode(Pawn, opponent(pieceColour(move.moved))));
            break;
        case MoveKind::Normal: break;
    }
    problem.unmakeMove(move);
    problem.orthodox = before;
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

// Every square whose occupant the move changes: its two, the castling rook's two, the square of
// the pawn taken en passant.
SquareSet touchedSquares(const Move& move) {
    const SquareSet touched =
        squareBit(cellIndex(move.fromRow, move.fromCol)) | squareBit(cellIndex(move.toRow, move.toCol));
    switch (moveKind(move)) {
        case MoveKind::Castle: {
            const CastlingRook rook = castlingRook(move);
            const int row = move.toRow;
            return touched | squareBit(cellIndex(row, rook.fromCol)) | squareBit(cellIndex(row, rook.toCol));
        }
        case MoveKind::EnPassant: return touched | squareBit(cellIndex(move.fromRow, move.toCol));
        case MoveKind::Normal: break;
    }
    return touched;
}

// Calls found(move) for each legal mating move of `side` until it returns true. Each move is
// played once: most give no check, and are dropped before their legality is asked. A king not in
// check can only come into check by a move that changes a square on a line or a knight's jump
// from it, so the others are not even played.
template <class Found>
bool forEachMate(Problem& problem, int side, const Found& found) {
    const int defender = opponent(side);
    const int defenderKing = problem.kingSquare(defender);
    if (defenderKing < 0) return false;
    const bool alreadyInCheck = isAttackedBy(problem, defenderKing, side);
    const SquareSet reach = reachTables.lineOrJump[static_cast<std::size_t>(defenderKing)];
    return orthodox::forEachPseudoLegalMove(problem, side, [&](const Move& generated) {
        if (!alreadyInCheck && (touchedSquares(generated) & reach) == 0) return false;
        Move move = generated;
        const OrthodoxState before = play(problem, move);
        const int at = problem.kingSquare(side);
        // Only a position set up with the defender in check lets a move take its king.
        const bool mates = move.captured != kingCode(defender) && isAttackedBy(problem, defenderKing, side) &&
                           (at < 0 || !isAttackedBy(problem, at, defender)) &&
                           !hasLegalMove(problem, defender);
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
