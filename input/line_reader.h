#pragma once

#include <cstddef>
#include <istream>
#include <string>

// Longest line of a position file that is read; a longer one ends the reading.
constexpr std::size_t MaxLineLength = 199;

enum class LineRead { Line, End, TooLong };

// Reads the next line as text mode does on every platform: a carriage return right before the
// newline belongs to the line end, any other one to the line. A final line without a line end is
// a line; a line end at the very end of the file does not start another. Never holds more than
// MaxLineLength + 1 characters, so an endless line costs no memory.
LineRead readPositionLine(std::istream& in, std::string& line);
