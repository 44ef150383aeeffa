/*
 * Cuts the input into whitespace-separated tokens, taking characters straight from the stream's
 * buffer, so the stream's own state flags are neither checked nor set here.
 */
#include "app/menu_input.h"

#include <climits>

namespace {

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

MenuToken readMenuToken(std::istream& in) {
    using Traits = std::istream::traits_type;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return {MenuToken::End, 0};
    Traits::int_type c = buffer->sbumpc();
    while (!Traits::eq_int_type(c, Traits::eof()) && isSpace(c)) c = buffer->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) return {MenuToken::End, 0};

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = buffer->sbumpc();
    }
    bool valid = true;
    bool anyDigit = false;
    long long magnitude = 0;  // saturates just past the range of int
    constexpr long long Limit = static_cast<long long>(INT_MAX) + 1;
    for (; !Traits::eq_int_type(c, Traits::eof()) && !isSpace(c); c = buffer->sbumpc()) {
        if (c < '0' || c > '9') {
            // The loop goes on to the token's end, so "12a3" is one Other and its tail is not read
            // as a new answer.
            valid = false;
            continue;
        }
        anyDigit = true;
        magnitude = magnitude * 10 + (c - '0');
        // With a 32-bit int the cap is 2147483649, so the next multiplication cannot overflow,
        // while -2147483648 still passes.
        if (magnitude > Limit) magnitude = Limit + 1;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (!valid || !anyDigit || value > INT_MAX || value < INT_MIN) return {MenuToken::Other, 0};
    return {MenuToken::Number, static_cast<int>(value)};
}
