#include <algorithm>
#include <array>
#include <istream>
#include <string_view>

#include "input/file_buffer.h"
#include "input/line_reader.h"
#include "model/line_end.h"
#include "model/problem.h"

namespace {

// A line with its spaces dropped. Only the space character counts: a tab is kept.
struct Run {
    std::string chars;
    // Where the echo of a comment starts: one past the last position at which exactly one
    // non-space character had been seen, so the ";" and the spaces after it are skipped.
    std::size_t echoFrom = 0;
};

Run dropSpaces(const std::string& line) {
    Run run;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ' ') run.chars.push_back(line[i]);
        if (run.chars.size() == 1) run.echoFrom = i + 1;
    }
    return run;
}

bool isEmptyMarker(char c) { return c == '.' || c == '_'; }

// The code of one two-character cell, or nothing for a syntax error.
std::optional<int> parseCell(char first, char second) {
    int colour;
    if (first == 'B' || first == 'b') {
        colour = White;
    } else if (first == 'C' || first == 'c') {
        colour = Black;
    } else if (isEmptyMarker(first)) {
        if (!isEmptyMarker(second)) return std::nullopt;
        return Empty;
    } else {
        return std::nullopt;
    }
    if (second < '0' || second > '5') return std::nullopt;
    return pieceCode(second - '0', colour);
}

// The eight codes of a board row from the first 16 characters of its run.
using RowCodes = std::array<int, BoardSize>;

std::optional<RowCodes> parseRow(std::string_view run) {
    RowCodes codes{};
    if (run.size() < 2 * codes.size()) return std::nullopt;
    for (std::size_t col = 0; col < codes.size(); ++col) {
        const auto code = parseCell(run[2 * col], run[2 * col + 1]);
        if (!code) return std::nullopt;
        codes[col] = *code;
    }
    return codes;
}

// The colour a side line names by its second non-space character.
std::optional<int> parseSide(std::string_view run) {
    if (run.size() < 2) return std::nullopt;
    switch (run[1]) {
        case 'B':
        case 'b': return White;
        case 'C':
        case 'c': return Black;
        default: return std::nullopt;
    }
}

Failure syntaxError(int lineCount) {
    return {"Chyba pri nacitani " + std::to_string(lineCount) + ". radky [spatna syxtance]", FailureStatus};
}

}  // namespace

std::optional<Failure> Problem::loadPosition(const std::string& fileName, std::ostream& echo) {
    // Binary mode, with the line reader doing text mode's work, reads a file the same way on
    // every platform. A file that cannot be opened or read reads as an empty one.
    FileReadBuffer file(fileName);
    std::istream in(&file);
    return loadPosition(in, echo);
}

std::optional<Failure> Problem::loadPosition(std::istream& in, std::ostream& echo) {
    skipByteOrderMark(in);
    firstSide = -1;
    orthodox = {};  // the format cannot state castling rights or an en-passant square
    int rowCount = 0;
    int lineCount = 0;
    std::string line;
    while (readPositionLine(in, line) == LineRead::Line) {
        ++lineCount;
        const Run run = dropSpaces(line);
        const char kind = run.chars.empty() ? '\0' : run.chars.front();
        if (kind == ';') {
            echo.write(line.data() + run.echoFrom, static_cast<std::streamsize>(line.size() - run.echoFrom));
            echo << lineEnd;
        } else if (kind == ',') {
            continue;
        } else if (kind == '[') {
            const auto side = parseSide(run.chars);
            if (!side) return Failure{"Spatne zadano, kdo hraje prvni", FailureStatus};
            firstSide = *side;
        } else {
            // The board has eight rows: a ninth is as wrong as a malformed one.
            const auto codes = rowCount < BoardSize ? parseRow(run.chars) : std::nullopt;
            if (!codes) return syntaxError(lineCount);
            for (int col = 0; col < BoardSize; ++col) setCell(rowCount, col, (*codes)[col]);
            ++rowCount;
        }
    }
    if (firstSide == -1) return Failure{"Neni zadano, kdo hraje jako prvni.", FailureStatus};
    if (rowCount < BoardSize) {
        return Failure{"Chyba pri nacitani. Bylo zadano pouze " + std::to_string(rowCount) +
                           " radek. Je nutne zadat vsech 8.",
                       FailureStatus};
    }
    return std::nullopt;
}
