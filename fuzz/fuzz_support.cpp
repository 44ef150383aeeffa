#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

void invariantBroken(const char* condition, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n%s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string positionFileText(const Problem& problem, int side) {
    std::string text = side == White ? "[B]\n" : "[C]\n";
    for (int row = 0; row < BoardSize; ++row) {
        for (int col = 0; col < BoardSize; ++col) {
            const int code = problem.cell(row, col);
            if (col > 0) text += ' ';
            if (code == Empty) {
                text += "..";
            } else {
                text += pieceColour(code) == White ? 'B' : 'C';
                text += static_cast<char>('0' + pieceType(code));
            }
        }
        text += '\n';
    }
    return text;
}
