#pragma once

#include <cstdint>

// A set of squares, bit cellIndex(row, col) for each.
using SquareSet = std::uint64_t;
constexpr SquareSet squareBit(int index) { return SquareSet{1} << index; }
// Whether a set holds exactly one square; std::has_single_bit may count every bit.
constexpr bool isSingle(SquareSet set) { return set != 0 && (set & (set - 1)) == 0; }
