#include "app/menu_input.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Token {
    MenuToken::Kind kind;
    int value;  // compared for Number only
};

// Every token of the input up to and including End, so that a token swallowing its neighbour
// or a missing End shows.
std::vector<Token> tokensOf(const std::string& input) {
    std::istringstream in(input);
    std::vector<Token> tokens;
    for (int guard = 0; guard < 100; ++guard) {
        const MenuToken token = readMenuToken(in);
        tokens.push_back({token.kind, token.kind == MenuToken::Number ? token.value : 0});
        if (token.kind == MenuToken::End) break;
    }
    return tokens;
}

constexpr auto Number = MenuToken::Number;
constexpr auto Other = MenuToken::Other;
constexpr auto End = MenuToken::End;

const struct {
    const char* input;
    std::vector<Token> expected;
} tokenCases[] = {
    {"3", {{Number, 3}, {End, 0}}},
    {"0", {{Number, 0}, {End, 0}}},
    {"+5 -5 -0 +0", {{Number, 5}, {Number, -5}, {Number, 0}, {Number, 0}, {End, 0}}},
    {"007 -007", {{Number, 7}, {Number, -7}, {End, 0}}},
    // Leading zeros never count towards the limit.
    {"0000000000000000000002147483647", {{Number, INT_MAX}, {End, 0}}},
    {"2147483647", {{Number, INT_MAX}, {End, 0}}},
    {"2147483648", {{Other, 0}, {End, 0}}},
    {"-2147483648", {{Number, INT_MIN}, {End, 0}}},
    {"-2147483649", {{Other, 0}, {End, 0}}},
    {"4294967297 99999999999999999999999 1", {{Other, 0}, {Other, 0}, {Number, 1}, {End, 0}}},
    // A token is a whole number or nothing: no prefix of it is taken.
    {"5x 2", {{Other, 0}, {Number, 2}, {End, 0}}},
    {"x5 1e3 0x10 3.0 1,2 1-2",
     {{Other, 0}, {Other, 0}, {Other, 0}, {Other, 0}, {Other, 0}, {Other, 0}, {End, 0}}},
    {"+ - -- +-1 ++1", {{Other, 0}, {Other, 0}, {Other, 0}, {Other, 0}, {Other, 0}, {End, 0}}},
    {"\xc4\x8d 4", {{Other, 0}, {Number, 4}, {End, 0}}},
    {" \t\n\r\v\f 12\r\n\t-3 \n", {{Number, 12}, {Number, -3}, {End, 0}}},
    {"", {{End, 0}}},
    {" \n\t\r\n  ", {{End, 0}}},
};

TEST(MenuToken, ReadsWholeDecimalNumbersThatFitAnInt) {
    for (const auto& c : tokenCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        const auto tokens = tokensOf(c.input);
        ASSERT_EQ(tokens.size(), c.expected.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind, c.expected[i].kind) << "token " << i;
            EXPECT_EQ(tokens[i].value, c.expected[i].value) << "token " << i;
        }
    }
}

// A NUL byte is an ordinary character, not the end of the input.
TEST(MenuToken, NulByteIsPartOfAToken) {
    const auto tokens =
        tokensOf(std::string("1\0"
                             "2 7",
                             5));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].kind, Other);
    EXPECT_EQ(tokens[1].kind, Number);
    EXPECT_EQ(tokens[1].value, 7);
    EXPECT_EQ(tokens[2].kind, End);
}

// After End the stream stays at its end: asking again neither blocks nor invents a token.
TEST(MenuToken, EndRepeatsAtTheEndOfInput) {
    std::istringstream in("9");
    EXPECT_EQ(readMenuToken(in).kind, Number);
    EXPECT_EQ(readMenuToken(in).kind, End);
    EXPECT_EQ(readMenuToken(in).kind, End);
}

// A huge token is read through without being kept: the next token is still found.
TEST(MenuToken, VeryLongTokenIsPassedOver) {
    const auto tokens = tokensOf(std::string(1 << 20, '9') + " " + std::string(1 << 20, 'a') + " 2");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].kind, Other);
    EXPECT_EQ(tokens[1].kind, Other);
    EXPECT_EQ(tokens[2].kind, Number);
    EXPECT_EQ(tokens[2].value, 2);
}

}  // namespace
