#pragma once

#include <istream>

// One whitespace-separated token of the menu's input.
struct MenuToken {
    enum Kind { Number, Other, End } kind;
    int value;  // meaningful for Number only
};

// Reads the next token. Number: a whole decimal number, with an optional sign, that fits in an
// int. Anything else is Other, and the end of input is End. Reads one character at a time and
// keeps none, so no input can make it grow or spin.
MenuToken readMenuToken(std::istream& in);
