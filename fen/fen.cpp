#include "fen/fen.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "input/position_check.h"
#include "model/square_name.h"
#include "rules/position_status.h"

namespace {

constexpr std::string_view PieceLettersFen = "PRNBQK";  // indexed by piece type
constexpr std::string_view CastlingLetters = "KQkq";
constexpr unsigned castlingRights[] = {WhiteKingside, WhiteQueenside, BlackKingside, BlackQueenside};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Text from the line, fit for a message: quoted, bytes outside printable ASCII as \xNN, and a
// long field cut short, so that a line of garbage gives a message of a readable size.
std::string shown(std::string_view text) {
    constexpr std::size_t MaxShown = 24;
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < MaxShown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
    }
    if (text.size() > MaxShown) out += "...";
    return out + "\"";
}

const char* colourName(int colour) { return colour == White ? "white" : "black"; }

int& cellOf(std::array<int, CellCount>& cells, int row, int col) {
    return cells[static_cast<std::size_t>(cellIndex(row, col))];
}
int cellOf(const std::array<int, CellCount>& cells, int row, int col) {
    return cells[static_cast<std::size_t>(cellIndex(row, col))];
}

// Reads the line left to right; every field is taken from here.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    }
    bool atEnd() {
        skipBlanks();
        return pos_ >= text_.size();
    }
    // The next run of characters up to a blank, after skipping blanks; empty at the end.
    std::string_view field() {
        skipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isBlank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    std::string_view peekField() {
        const std::size_t saved = pos_;
        const std::string_view next = field();
        pos_ = saved;
        return next;
    }
    std::optional<char> peek() const {
        if (pos_ >= text_.size()) return std::nullopt;
        return text_[pos_];
    }
    char take() { return text_[pos_++]; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<int> pieceFromLetter(char letter) {
    for (std::size_t type = 0; type < PieceLettersFen.size(); ++type) {
        const int code = static_cast<int>(type);
        if (letter == PieceLettersFen[type]) return pieceCode(code, White);
        if (letter == PieceLettersFen[type] - 'A' + 'a') return pieceCode(code, Black);
    }
    return std::nullopt;
}

// The placement field into `cells`; an error message, or empty.
std::string readPlacement(std::string_view field, std::array<int, CellCount>& cells) {
    if (field.empty()) return "placement: missing";
    cells.fill(Empty);
    int row = 0;
    int col = 0;
    for (std::size_t at = 0; at < field.size(); ++at) {
        const char c = field[at];
        const int rank = BoardSize - row;
        if (c == '/') {
            if (col != BoardSize) {
                return "placement: rank " + std::to_string(rank) + " has " + std::to_string(col) + " squares";
            }
            if (++row == BoardSize) return "placement: more than 8 ranks";
            col = 0;
            continue;
        }
        int squares = 1;
        std::optional<int> code;
        if (c >= '1' && c <= '8') {
            squares = c - '0';
        } else {
            code = pieceFromLetter(c);
            if (!code) {
                const std::string character = shown(std::string_view(&c, 1));
                return "placement: bad character " + character + " in rank " + std::to_string(rank);
            }
        }
        if (col + squares > BoardSize) {
            // Count the whole rank, so that the message says how long it is.
            int total = col;
            for (std::size_t i = at; i < field.size() && field[i] != '/'; ++i) {
                total += field[i] >= '1' && field[i] <= '8' ? field[i] - '0' : 1;
            }
            return "placement: rank " + std::to_string(rank) + " has " + std::to_string(total) + " squares";
        }
        if (code) cellOf(cells, row, col) = *code;
        col += squares;
    }
    if (col != BoardSize) {
        return "placement: rank " + std::to_string(BoardSize - row) + " has " + std::to_string(col) +
               " squares";
    }
    if (row != BoardSize - 1) return "placement: " + std::to_string(row + 1) + " ranks, expected 8";
    return {};
}

std::string readSide(std::string_view field, int& side) {
    if (field == "w") {
        side = White;
    } else if (field == "b") {
        side = Black;
    } else if (field.empty()) {
        return "side to move: missing";
    } else {
        return "side to move: expected w or b, got " + shown(field);
    }
    return {};
}

std::string readCastling(std::string_view field, std::string& castling) {
    castling = field;
    if (field == "-") return {};
    constexpr std::string_view order = "KQkq";
    std::size_t next = 0;  // each letter must come after the ones before it in KQkq
    for (const char c : field) {
        const std::size_t at = order.find(c, next);
        if (at == std::string_view::npos) {
            return "castling: expected - or letters of KQkq in that order, got " + shown(field);
        }
        next = at + 1;
    }
    return {};
}

std::string readEnPassant(std::string_view field, int side, std::string& enPassant) {
    enPassant = field;
    if (field == "-") return {};
    // The square a pawn of the side not to move has just passed over.
    const char rank = side == White ? '6' : '3';
    if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || field[1] != rank) {
        return std::string("en passant: expected - or a square on rank ") + rank + ", got " + shown(field);
    }
    return {};
}

std::optional<int> smallNumber(std::string_view field) {
    constexpr std::size_t MaxDigits = 6;
    if (field.empty() || field.size() > MaxDigits) return std::nullopt;
    int value = 0;
    for (const char c : field) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool allDigits(std::string_view field) {
    if (field.empty()) return false;
    for (const char c : field) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// FEN's move counters, each present only when the next field is a number.
std::string readCounters(Cursor& cursor, FenPosition& position) {
    const struct {
        const char* name;
        int* value;
    } counters[] = {
        {"halfmove clock", &position.halfmoveClock},
        {"fullmove number", &position.fullmoveNumber},
    };
    for (const auto& counter : counters) {
        if (!allDigits(cursor.peekField())) break;
        const std::string_view field = cursor.field();
        const auto value = smallNumber(field);
        if (!value) return std::string(counter.name) + ": too large: " + shown(field);
        *counter.value = *value;
    }
    return {};
}

// One operand: a quoted string (a backslash escapes the next character) or a bare word.
std::string readOperand(Cursor& cursor, std::string_view opcode, std::string& operand) {
    if (cursor.peek() != '"') {
        while (cursor.peek() && !isBlank(*cursor.peek()) && *cursor.peek() != ';') operand += cursor.take();
        return {};
    }
    cursor.take();
    for (;;) {
        const auto c = cursor.peek();
        if (!c) return "operations: unterminated string in " + shown(opcode);
        cursor.take();
        if (*c == '"') return {};
        if (*c == '\\' && cursor.peek()) {
            operand += cursor.take();
        } else {
            operand += *c;
        }
    }
}

// EPD operations: an opcode, its operands, and a semicolon each. Only `id` is kept.
std::string readOperations(Cursor& cursor, std::string& label) {
    while (!cursor.atEnd()) {
        // The field is looked at only for the message: scanning ahead to the next blank for
        // every opcode would make a line of many short operations quadratic.
        if (!cursor.peek() || !isLetter(*cursor.peek()))
            return "operations: expected an opcode, got " + shown(cursor.peekField());
        std::string opcode;
        while (cursor.peek() &&
               (isLetter(*cursor.peek()) || isDigit(*cursor.peek()) || *cursor.peek() == '_')) {
            opcode += cursor.take();
        }
        bool first = true;
        for (;;) {
            cursor.skipBlanks();
            if (!cursor.peek()) return "operations: " + shown(opcode) + " is not ended by ;";
            if (*cursor.peek() == ';') {
                cursor.take();
                break;
            }
            std::string operand;
            if (auto error = readOperand(cursor, opcode, operand); !error.empty()) return error;
            if (first && opcode == "id") label = operand;
            first = false;
        }
    }
    return {};
}

// The colour whose pieces alone bring the count fault: the board is checked again with the other
// colour cut down to one king. -1 when neither probe repeats it.
int colourAtFault(const std::array<int, CellCount>& cells, CountFault kind) {
    for (const int colour : {White, Black}) {
        std::array<int, CellCount> probe = cells;
        bool kingKept = false;
        for (int& code : probe) {
            if (code == Empty || pieceColour(code) == colour) continue;
            const bool keep = code == kingCode(opponent(colour)) && !kingKept;
            kingKept = kingKept || keep;
            if (!keep) code = Empty;
        }
        for (int& code : probe) {
            if (kingKept) break;
            if (code == Empty) {
                code = kingCode(opponent(colour));
                kingKept = true;
            }
        }
        const auto again = pieceCountFault(probe);
        if (again && again->kind == kind) return colour;
    }
    return -1;
}

std::string countError(const std::array<int, CellCount>& cells, CountFault kind) {
    const int colour = colourAtFault(cells, kind);
    const std::string side = colour < 0 ? "one side's" : colourName(colour);
    switch (kind) {
        case CountFault::TooManyPawns: return "placement: more than 8 " + side + " pawns";
        case CountFault::SecondKing: return "placement: more than one " + side + " king";
        case CountFault::NoKing: return "placement: no " + side + " king";
        case CountFault::TooManyPieces:
            return "placement: too many " + side + " pieces (pawns and surplus pieces more than 8)";
    }
    return {};
}

std::string backRankPawnError(const Problem& problem) {
    for (const int row : {0, BoardSize - 1}) {
        for (int col = 0; col < BoardSize; ++col) {
            const int code = problem.cell(row, col);
            if (code != Empty && pieceType(code) == Pawn) {
                return "placement: pawn on rank " + std::to_string(BoardSize - row);
            }
        }
    }
    return {};
}

std::string sideNotToMoveInCheckError(const Problem& problem, int side) {
    const int waiting = opponent(side);
    if (!problem.isInCheck(waiting)) return {};
    return std::string("placement: ") + colourName(waiting) + " is in check with " + colourName(side) +
           " to move";
}

// What the program's rules need of a position beyond its syntax.
std::string checkBoard(const FenPosition& position, Placement placement) {
    Problem problem;
    placeOn(position, problem);
    const bool chess = placement == Placement::Chess;
    if (auto error = chess ? backRankPawnError(problem) : ""; !error.empty()) return error;
    if (const auto fault = pieceCountFault(position.cells)) return countError(position.cells, fault->kind);
    return chess ? sideNotToMoveInCheckError(problem, position.side) : "";
}

// Castling and en passant as the board allows them: a right needs its king and rook at home, and
// an en-passant square the pawn that has just passed it, with the two squares it crossed empty.
std::string checkRights(const FenPosition& position) {
    const auto at = [&position](int row, int col) { return cellOf(position.cells, row, col); };
    for (const char right : position.castling) {
        if (right == '-') continue;
        const int colour = right == 'K' || right == 'Q' ? White : Black;
        const int row = colour == White ? BoardSize - 1 : 0;
        const int rookCol = right == 'K' || right == 'k' ? BoardSize - 1 : 0;
        if (at(row, 4) != kingCode(colour) || at(row, rookCol) != pieceCode(Rook, colour)) {
            return std::string("castling: ") + right + " needs the " + colourName(colour) + " king on " +
                   squareName(row, 4) + " and a rook on " + squareName(row, rookCol);
        }
    }
    if (position.enPassant == "-") return {};
    const int col = position.enPassant[0] - 'a';
    const int mover = opponent(position.side);
    const int passed = position.side == White ? 2 : 5;  // the square the pawn passed over
    const int landed = passed + pawnStep(mover);
    const int started = passed - pawnStep(mover);
    if (at(landed, col) != pieceCode(Pawn, mover) || at(passed, col) != Empty || at(started, col) != Empty) {
        return "en passant: " + position.enPassant + " needs a " + colourName(mover) + " pawn on " +
               squareName(landed, col) + ", and " + squareName(passed, col) + " and " +
               squareName(started, col) + " empty";
    }
    return {};
}

FenResult failed(std::string error) { return FenResult{std::nullopt, std::move(error)}; }

}  // namespace

std::string chessPlacementError(const Problem& problem, int side) {
    if (auto error = backRankPawnError(problem); !error.empty()) return error;
    return sideNotToMoveInCheckError(problem, side);
}

FenResult parseFenLine(std::string_view line, Placement placement) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    Cursor cursor(line);
    FenPosition position;
    if (auto error = readPlacement(cursor.field(), position.cells); !error.empty()) return failed(error);
    if (auto error = readSide(cursor.field(), position.side); !error.empty()) return failed(error);
    // Castling and en passant may be left out together, or en passant alone.
    if (!cursor.atEnd()) {
        if (auto error = readCastling(cursor.field(), position.castling); !error.empty())
            return failed(error);
    }
    if (!cursor.atEnd()) {
        const std::string_view field = cursor.field();
        if (auto error = readEnPassant(field, position.side, position.enPassant); !error.empty())
            return failed(error);
    }
    if (auto error = readCounters(cursor, position); !error.empty()) return failed(error);
    if (auto error = readOperations(cursor, position.label); !error.empty()) return failed(error);
    if (auto error = checkBoard(position, placement); !error.empty()) return failed(error);
    if (auto error = checkRights(position); !error.empty()) return failed(error);
    return FenResult{std::move(position), {}};
}

bool looksLikeFen(std::string_view line) {
    Cursor cursor(line);
    std::array<int, CellCount> cells;
    return readPlacement(cursor.field(), cells).empty();
}

OrthodoxState orthodoxStateOf(const FenPosition& position) {
    OrthodoxState state;
    for (std::size_t i = 0; i < CastlingLetters.size(); ++i) {
        if (position.castling.find(CastlingLetters[i]) != std::string::npos)
            state.castling |= castlingRights[i];
    }
    if (position.enPassant != "-") {
        state.enPassant = cellIndex('8' - position.enPassant[1], position.enPassant[0] - 'a');
    }
    return state;
}

void placeOn(const FenPosition& position, Problem& problem) {
    problem.setBoard(position.cells);
    problem.firstSide = position.side;
    problem.uncertain = false;
    problem.orthodox = orthodoxStateOf(position);
}

std::string toFen(const Problem& problem, int sideToMove) {
    std::string fen;
    for (int row = 0; row < BoardSize; ++row) {
        if (row > 0) fen += '/';
        int empties = 0;
        for (int col = 0; col < BoardSize; ++col) {
            const int code = problem.cell(row, col);
            if (code == Empty) {
                ++empties;
                continue;
            }
            if (empties > 0) fen += static_cast<char>('0' + empties);
            empties = 0;
            const char letter = PieceLettersFen[static_cast<std::size_t>(pieceType(code))];
            fen += pieceColour(code) == White ? letter : static_cast<char>(letter - 'A' + 'a');
        }
        if (empties > 0) fen += static_cast<char>('0' + empties);
    }
    fen += sideToMove == White ? " w " : " b ";
    const OrthodoxState& state = problem.orthodox;
    for (std::size_t i = 0; i < CastlingLetters.size(); ++i) {
        if ((state.castling & castlingRights[i]) != 0) fen += CastlingLetters[i];
    }
    if (state.castling == 0) fen += '-';
    fen += ' ';
    // A square passed over by the side now to move is not one it can take on; FEN has no room for it.
    const int passedRow = sideToMove == White ? 2 : 5;
    const bool takeable = state.enPassant >= 0 && state.enPassant / BoardSize == passedRow;
    fen += takeable ? squareName(passedRow, state.enPassant % BoardSize) : "-";
    return fen + " 0 1";
}

std::string toPositionFile(const Problem& problem, int sideToMove, std::string_view comment) {
    // The reader stops at a line of 200 characters; "; " and the text must stay below that.
    constexpr std::size_t MaxComment = 190;
    std::string text;
    if (!comment.empty()) {
        text += "; ";
        for (std::size_t i = 0; i < comment.size() && i < MaxComment; ++i) {
            const auto byte = static_cast<unsigned char>(comment[i]);
            text += byte < 0x20 || byte == 0x7f ? ' ' : comment[i];
        }
        text += '\n';
    }
    text += sideToMove == White ? "[B]\n" : "[C]\n";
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
