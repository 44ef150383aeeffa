// Arbitrary bytes as the menu's standard input: readMenuToken until End. Every call must make
// progress, and the tokens must be the ones a plain split at white space gives.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/menu_input.h"
#include "fuzz/fuzz_support.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A token is a Number exactly when it is an optional sign and at least one decimal digit, and
// its value fits in an int.
MenuToken classify(std::string_view token) {
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    if (token.empty() || token.find_first_not_of("0123456789") != std::string_view::npos) {
        return {MenuToken::Other, 0};
    }
    const auto significant = token.find_first_not_of('0');
    token.remove_prefix(significant == std::string_view::npos ? token.size() : significant);
    if (token.size() > 10) return {MenuToken::Other, 0};
    long long magnitude = 0;
    for (const char digit : token) magnitude = magnitude * 10 + (digit - '0');
    const long long value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL) return {MenuToken::Other, 0};
    return {MenuToken::Number, static_cast<int>(value)};
}

std::vector<MenuToken> splitTokens(std::string_view input) {
    std::vector<MenuToken> tokens;
    std::size_t i = 0;
    while (i < input.size()) {
        while (i < input.size() && isSpace(input[i])) ++i;
        const std::size_t start = i;
        while (i < input.size() && !isSpace(input[i])) ++i;
        if (i > start) tokens.push_back(classify(input.substr(start, i - start)));
    }
    return tokens;
}

std::string describe(const MenuToken& token) {
    switch (token.kind) {
        case MenuToken::Number: return "Number " + std::to_string(token.value);
        case MenuToken::Other: return "Other";
        case MenuToken::End: return "End";
    }
    return "?";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<MenuToken> expected = splitTokens(input);
    std::istringstream in(input);
    std::size_t calls = 0;
    for (;;) {
        // Each token but End takes at least one character, so more calls than that mean a spin.
        FUZZ_REQUIRE(calls <= size, "more than " + std::to_string(size + 1) + " calls");
        const MenuToken token = readMenuToken(in);
        ++calls;
        if (token.kind == MenuToken::End) break;
        const std::size_t index = calls - 1;
        FUZZ_REQUIRE(index < expected.size(),
                     "token " + std::to_string(index) + " beyond the input's tokens");
        const MenuToken& want = expected[index];
        FUZZ_REQUIRE(
            token.kind == want.kind && (token.kind != MenuToken::Number || token.value == want.value),
            "token " + std::to_string(index) + ": " + describe(token) + ", expected " + describe(want));
    }
    FUZZ_REQUIRE(calls == expected.size() + 1, std::to_string(calls - 1) + " tokens read, " +
                                                   std::to_string(expected.size()) + " expected");
    // End is where the input stays: asking again neither reads on nor blocks.
    FUZZ_REQUIRE(readMenuToken(in).kind == MenuToken::End, "a token after End");
    return 0;
}
