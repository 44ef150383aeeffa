#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>

enum class LineRead { Line, End, TooLong };

// Where the line formats read differ. Everywhere else a line is read as text mode reads it on
// every platform: a carriage return right before a newline belongs to the line end, any other
// one inside the line to the line; a final line without a line end is a line, and a line end at
// the very end of the input does not start another.
struct LineRules {
    // Longest line passed on, its line end not counted. At the first character more, reading
    // stops with TooLong, so an endless line costs no memory.
    std::size_t maxLength;
    // Whether a carriage return that is the input's last byte belongs to the line end, as in
    // FEN/EPD collections, or to the line, as in position files.
    bool finalCarriageReturnEndsLine;
};

// Position files, read as the program has always read them.
constexpr LineRules PositionLineRules{199, false};
constexpr std::size_t MaxLineLength = PositionLineRules.maxLength;

// FEN and EPD collections: a line may hold a long EPD record, yet not a whole file's worth.
constexpr LineRules FenLineRules{std::size_t{1} << 20, true};
constexpr std::size_t MaxFenLineLength = FenLineRules.maxLength;

// Reads the next line into `line` (without its line end) by `rules`. After TooLong the rest of
// that line is left unread, and `line` holds its first maxLength characters.
LineRead readLine(std::streambuf& in, const LineRules& rules, std::string& line);

// The next line of a position file; End when the stream has no buffer.
LineRead readPositionLine(std::istream& in, std::string& line);

// Skips a UTF-8 byte-order mark (EF BB BF), which some editors put at the start of a text file,
// when the input starts with one; otherwise leaves the input as it was. Call before the first
// line. The bytes of a partial mark are put back, which any buffer holding them can do.
void skipByteOrderMark(std::istream& in);
