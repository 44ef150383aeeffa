#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/problem.h"

// The piece counts that no game could produce, as the position check finds them: the first
// ninth pawn or second king in square order, then for White and then for Black a missing king
// or more surplus pieces (a second queen, a third rook, knight or bishop, ...) plus pawns than 8.
enum class CountFault { TooManyPawns, SecondKing, NoKing, TooManyPieces };

struct PieceCountFault {
    CountFault kind;
    int colour;  // the colour whose piece or count the check stopped at
    bool operator==(const PieceCountFault&) const = default;
};

std::optional<PieceCountFault> pieceCountFault(const std::array<int, CellCount>& cells);
// The first fault the pieces of `colour` bring on their own, the other colour's left out.
std::optional<PieceCountFault> pieceCountFaultOf(const std::array<int, CellCount>& cells, int colour);

// The fault in dvojtazka's words, as its messages give it.
std::string_view czechWords(CountFault kind);
