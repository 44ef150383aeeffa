#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/problem.h"

// One position read from a FEN or EPD line. The castling and en-passant fields are validated and
// kept as written; placeOn turns them into the position's OrthodoxState, which only the orthodox
// rules read.
struct FenPosition {
    std::array<int, CellCount> cells{};  // row 0 is rank 8; Empty or a piece code
    int side = White;                    // the side to move
    std::string castling = "-";          // "-" or a subset of KQkq in that order
    std::string enPassant = "-";         // "-" or the square passed over, e.g. "e3"
    int halfmoveClock = 0;               // FEN's fifth field, 0 when absent
    int fullmoveNumber = 1;              // FEN's sixth field, 1 when absent
    std::string label;                   // an EPD `id` operation's text, empty without one
};

// A position, or what is wrong with the line: the field's name, a colon, and why
// ("side to move: expected w or b, got x"). `error` is empty exactly when `position` is set.
struct FenResult {
    std::optional<FenPosition> position;
    std::string error;
};

// What a placement may hold. Chess has no pawn on rank 1 or 8 and never the side not to move in
// check; the program's own rules, like its position files, play both: a pawn on its promotion rank
// has no move, one on its own first rank steps a square at a time, and a king left in check is
// simply played on from.
enum class Placement { Chess, Program };

// Reads one line: the placement and the side to move, then optionally castling and en passant,
// then either FEN's two move counters or EPD operations (`id "..."` is kept as the label, every
// other operation is skipped). A trailing CR or LF is ignored. The position must pass the
// program's piece-count check and hold only what `placement` allows; a castling right needs its king and rook
// at home, and an en-passant square the pawn that has just passed over it.
FenResult parseFenLine(std::string_view line, Placement placement = Placement::Chess);

// What chess refuses of a placement that the program's rules play, `side` to move: "placement: pawn
// on rank 8" (or 1), or "placement: black is in check with white to move"; empty when nothing.
std::string chessPlacementError(const Problem& problem, int side);

// Whether the line starts with a valid placement field, as a FEN or EPD line does and a line of
// a position file never can: a hint for a file read in the wrong format.
bool looksLikeFen(std::string_view line);

// The castling rights and the en-passant square the line gives.
OrthodoxState orthodoxStateOf(const FenPosition& position);

// Puts the position's board, side to move and orthodox state into `problem`, so that it is ready
// to be searched.
void placeOn(const FenPosition& position, Problem& problem);

// The board as a FEN line: placement, side, the castling rights and en-passant square of the
// problem's orthodox state ("-" for none), then "0 1".
std::string toFen(const Problem& problem, int sideToMove);

// The board as a position file of the program's own format, which loadPosition reads back to
// the same board and side. A non-empty comment is written first as a comment line, with control
// characters replaced by spaces and cut short to fit the reader's line length.
std::string toPositionFile(const Problem& problem, int sideToMove, std::string_view comment);
