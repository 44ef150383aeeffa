#pragma once

#include <string>

// Squares as problemists name them: file 'a' + col, rank '8' - row ("e4" for row 4, column 4).
constexpr char fileLetter(int col) { return static_cast<char>('a' + col); }
constexpr char rankDigit(int row) { return static_cast<char>('8' - row); }
inline std::string squareName(int row, int col) { return {fileLetter(col), rankDigit(row)}; }
