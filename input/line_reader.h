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

// Skips a UTF-8 byte-order mark (EF BB BF), which some editors put at the start of a text file,
// when the input starts with one; otherwise leaves the input as it was. Call before the first
// line. The bytes of a partial mark are put back, which any buffer holding them can do.
void skipByteOrderMark(std::istream& in);
