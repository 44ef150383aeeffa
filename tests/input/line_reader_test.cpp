#include "input/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// What readPositionLine yields for a whole input, ending with its first End or TooLong.
struct Read {
    LineRead kind;
    std::string line;  // compared for Line only
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
    *out << (read.kind == LineRead::Line  ? "Line "
             : read.kind == LineRead::End ? "End "
                                          : "TooLong ")
         << testing::PrintToString(read.line);
}

std::vector<Read> readAll(const std::string& input) {
    std::istringstream in(input);
    std::vector<Read> reads;
    std::string line = "left over from before";
    for (int guard = 0; guard < 100; ++guard) {
        const LineRead kind = readPositionLine(in, line);
        reads.push_back({kind, kind == LineRead::Line ? line : ""});
        if (kind != LineRead::Line) break;
    }
    return reads;
}

constexpr auto Line = LineRead::Line;
constexpr auto End = LineRead::End;
constexpr auto TooLong = LineRead::TooLong;

const std::string chars199(199, 'x');
const std::string chars200(200, 'x');

const struct {
    const char* what;
    std::string input;
    std::vector<Read> expected;
} lineCases[] = {
    {"empty input", "", {{End, ""}}},
    {"lines ended by LF", "a\nbc\n", {{Line, "a"}, {Line, "bc"}, {End, ""}}},
    {"lines ended by CRLF", "a\r\nbc\r\n", {{Line, "a"}, {Line, "bc"}, {End, ""}}},
    {"last line without a line end", "a\nbc", {{Line, "a"}, {Line, "bc"}, {End, ""}}},
    {"empty lines", "\n\r\n\n", {{Line, ""}, {Line, ""}, {Line, ""}, {End, ""}}},
    {"lone CR inside a line", "a\rb\n", {{Line, "a\rb"}, {End, ""}}},
    {"CR before CRLF", "a\r\r\n", {{Line, "a\r"}, {End, ""}}},
    {"CR at the very end", "a\r", {{Line, "a\r"}, {End, ""}}},
    {"LF CR", "a\n\rb\n", {{Line, "a"}, {Line, "\rb"}, {End, ""}}},
    {"NUL byte", std::string("a\0b\n", 4), {{Line, std::string("a\0b", 3)}, {End, ""}}},
    {"199 characters", chars199 + "\n", {{Line, chars199}, {End, ""}}},
    {"199 characters and CRLF", chars199 + "\r\n", {{Line, chars199}, {End, ""}}},
    {"199 characters at the end", chars199, {{Line, chars199}, {End, ""}}},
    {"200 characters", "a\n" + chars200 + "\nb\n", {{Line, "a"}, {TooLong, ""}}},
    {"200 characters at the end", chars200, {{TooLong, ""}}},
    {"199 characters and a lone CR", chars199 + "\r\rb\n", {{TooLong, ""}}},
    {"199 characters, CR at the very end", chars199 + "\r", {{TooLong, ""}}},
};

TEST(LineReader, ReadsLinesAsTextModeDoes) {
    for (const auto& c : lineCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readAll(c.input), c.expected);
    }
}

// The same bytes read by rules of a three-character limit, one per way of treating a final CR.
std::vector<Read> readAllBy(const std::string& input, const LineRules& rules) {
    std::stringbuf in(input);
    std::vector<Read> reads;
    std::string line;
    for (int guard = 0; guard < 100; ++guard) {
        const LineRead kind = readLine(in, rules, line);
        reads.push_back({kind, kind == LineRead::Line ? line : ""});
        if (kind != LineRead::Line) break;
    }
    return reads;
}

const struct {
    const char* what;
    std::string input;
    std::vector<Read> crInLine;  // finalCarriageReturnEndsLine false
    std::vector<Read> crEndsLine;
} ruleCases[] = {
    // clang-format off
    {"CR at the very end", "ab\r", {{Line, "ab\r"}, {End, ""}}, {{Line, "ab"}, {End, ""}}},
    {"lone CR at the very end", "a\n\r", {{Line, "a"}, {Line, "\r"}, {End, ""}}, {{Line, "a"}, {Line, ""}, {End, ""}}},
    {"CR at the end after the limit", "abc\r", {{TooLong, ""}}, {{Line, "abc"}, {End, ""}}},
    {"CRLF after the limit", "abc\r\nd", {{Line, "abc"}, {Line, "d"}, {End, ""}}, {{Line, "abc"}, {Line, "d"}, {End, ""}}},
    {"lone CR after the limit", "abc\rd\n", {{TooLong, ""}}, {{TooLong, ""}}},
    {"one past the limit", "abcd\nx\n", {{TooLong, ""}}, {{TooLong, ""}}},
    // clang-format on
};

TEST(LineReader, FormatsDifferOnlyInTheirStatedRules) {
    for (const auto& c : ruleCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readAllBy(c.input, LineRules{3, false}), c.crInLine);
        EXPECT_EQ(readAllBy(c.input, LineRules{3, true}), c.crEndsLine);
    }
}

// The rules each format is read by: a position file keeps a final CR, a FEN/EPD collection
// drops it, and each has its own limit.
TEST(LineReader, EachFormatHasItsRules) {
    EXPECT_EQ(readAllBy("a\r", PositionLineRules), (std::vector<Read>{{Line, "a\r"}, {End, ""}}));
    EXPECT_EQ(readAllBy("a\r", FenLineRules), (std::vector<Read>{{Line, "a"}, {End, ""}}));
    EXPECT_EQ(readAllBy(chars200, PositionLineRules), (std::vector<Read>{{TooLong, ""}}));
    const std::string longest(MaxFenLineLength, 'q');
    EXPECT_EQ(readAllBy(longest + "\r", FenLineRules), (std::vector<Read>{{Line, longest}, {End, ""}}));
    EXPECT_EQ(readAllBy(longest + "q", FenLineRules), (std::vector<Read>{{TooLong, ""}}));
}

// An endless line is given up after the limit: neither the line nor the reading goes on.
TEST(LineReader, StopsAVeryLongLineWithoutGrowing) {
    const std::size_t length = 10'000'000;
    std::istringstream in(std::string(length, 'x') + "\n");
    std::string line;
    EXPECT_EQ(readPositionLine(in, line), TooLong);
    // The line holds the limit and room for a carriage return; the reading goes one character
    // further, to the one that shows the excess.
    EXPECT_LE(line.size(), MaxLineLength + 1);
    EXPECT_LE(static_cast<std::size_t>(in.tellg()), MaxLineLength + 2);
}

TEST(LineReader, StreamWithoutBufferIsAtItsEnd) {
    std::istream in(nullptr);
    std::string line = "x";
    EXPECT_EQ(readPositionLine(in, line), End);
}

}  // namespace
