// Arbitrary bytes as one FEN or EPD line: parseFenLine gives either a position or a message that
// names a field. A position must satisfy everything the reader promises (the board a plain model
// of the placement field gives, the piece-count check passed, no pawn on rank 1 or 8 unless the
// pawns may stand anywhere, the side not to move out of check by the literal test, castling and
// en passant that the board allows) and read back the same from toFen under the same rule. The
// lenient reading refuses only what the strict one refuses for more than its pawns' ranks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fen/fen.h"
#include "fuzz/fuzz_support.h"
#include "model/problem.h"
#include "rules/literal_rules.h"

namespace {

// The board the placement field describes, read the plainest way: the line's first word, eight
// ranks split at '/', digits for runs of empty squares, "PRNBQK" by type, lower case for Black.
std::optional<std::array<int, CellCount>> modelPlacement(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = line.find_first_of(" \t\r\n", start);
    const std::string_view field = line.substr(start, end == std::string_view::npos ? end : end - start);
    std::array<int, CellCount> cells;
    cells.fill(Empty);
    int square = 0;
    int ranks = 1;
    int inRank = 0;
    for (const char c : field) {
        if (c == '/') {
            if (inRank != 8) return std::nullopt;
            ++ranks;
            inRank = 0;
            continue;
        }
        const std::string_view letters = "PRNBQKprnbqk";
        const std::size_t letter = letters.find(c);
        const int run = c >= '1' && c <= '8' ? c - '0' : 1;
        if (letter == std::string_view::npos && !(c >= '1' && c <= '8')) return std::nullopt;
        if (inRank + run > 8 || ranks > 8) return std::nullopt;
        if (letter != std::string_view::npos) {
            const int type = static_cast<int>(letter % 6);
            cells[static_cast<std::size_t>(square)] = pieceCode(type, static_cast<int>(letter / 6));
        }
        square += run;
        inRank += run;
    }
    if (ranks != 8 || inRank != 8) return std::nullopt;
    return cells;
}

bool namesAField(const std::string& error) {
    static constexpr std::string_view fields[] = {
        "placement: ",      "side to move: ",    "castling: ",   "en passant: ",
        "halfmove clock: ", "fullmove number: ", "operations: ",
    };
    for (const auto field : fields) {
        if (error.size() > field.size() && error.compare(0, field.size(), field) == 0) return true;
    }
    return false;
}

bool isPlainText(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

void checkPosition(std::string_view line, const FenPosition& position, Placement placement) {
    const auto modelled = modelPlacement(line);
    FUZZ_REQUIRE(modelled.has_value(), "accepted a placement the model rejects");
    FUZZ_REQUIRE(*modelled == position.cells, "the board differs from the placement field");
    FUZZ_REQUIRE(position.side == White || position.side == Black, std::to_string(position.side));
    FUZZ_REQUIRE(position.castling == "-" || (!position.castling.empty() && position.castling.size() <= 4),
                 position.castling);
    FUZZ_REQUIRE(position.enPassant == "-" || position.enPassant.size() == 2, position.enPassant);
    // Every castling right has its king and rook at home; an en-passant square has the pawn that
    // passed it one square on.
    for (const char right : position.castling) {
        if (right == '-') continue;
        const std::string_view rights = "KQkq";
        const std::size_t which = rights.find(right);
        FUZZ_REQUIRE(which != std::string_view::npos, position.castling);
        const int colour = which < 2 ? White : Black;
        const std::size_t home = colour == White ? 7 * 8 : 0;
        const std::size_t rook = home + (which % 2 == 0 ? 7 : 0);
        FUZZ_REQUIRE(position.cells[home + 4] == pieceCode(King, colour), position.castling);
        FUZZ_REQUIRE(position.cells[rook] == pieceCode(Rook, colour), position.castling);
    }
    if (position.enPassant != "-") {
        const int col = position.enPassant[0] - 'a';
        const char rank = position.side == White ? '6' : '3';
        FUZZ_REQUIRE(col >= 0 && col < 8 && position.enPassant[1] == rank, position.enPassant);
        const std::size_t pawn = static_cast<std::size_t>((position.side == White ? 3 : 4) * 8 + col);
        FUZZ_REQUIRE(position.cells[pawn] == pieceCode(Pawn, opponent(position.side)), position.enPassant);
    }

    Problem problem;
    placeOn(position, problem);
    FUZZ_REQUIRE(problem.firstSide == position.side, "placeOn lost the side");
    const auto failure = problem.checkPosition();
    FUZZ_REQUIRE(!failure, failure->message);
    for (int col = 0; col < BoardSize && placement == Placement::Chess; ++col) {
        for (const int row : {0, BoardSize - 1}) {
            const int code = problem.cell(row, col);
            FUZZ_REQUIRE(code == Empty || pieceType(code) != Pawn, "pawn on rank " + std::to_string(8 - row));
        }
    }
    FUZZ_REQUIRE(placement == Placement::Program || !literalIsInCheck(problem, opponent(position.side)),
                 "the side not to move is in check");

    const std::string fen = toFen(problem, position.side);
    const FenResult again = parseFenLine(fen, placement);
    FUZZ_REQUIRE(again.position.has_value(), fen + ": " + again.error);
    FUZZ_REQUIRE(again.position->cells == position.cells, "toFen changed the board: " + fen);
    FUZZ_REQUIRE(again.position->side == position.side, "toFen changed the side: " + fen);
    FUZZ_REQUIRE(again.position->castling == position.castling, "toFen changed the castling rights: " + fen);
    FUZZ_REQUIRE(again.position->enPassant == position.enPassant,
                 "toFen changed the en-passant square: " + fen);
    FUZZ_REQUIRE(orthodoxStateOf(*again.position) == problem.orthodox,
                 "placeOn lost the orthodox state: " + fen);
    FUZZ_REQUIRE(toFen(problem, position.side) == fen, "toFen is not stable");
}

// What chess refuses and the program's own rules play: a pawn on rank 1 or 8, the side not to move
// in check.
bool refusedByChessAlone(const std::string& error) {
    return error.rfind("placement: pawn on rank ", 0) == 0 ||
           error.find(" is in check with ") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const FenResult strict = parseFenLine(line);
    const FenResult lenient = parseFenLine(line, Placement::Program);
    for (const auto& [result, placement] :
         {std::pair{&strict, Placement::Chess}, std::pair{&lenient, Placement::Program}}) {
        if (!result->position) {
            FUZZ_REQUIRE(namesAField(result->error), "no field named: " + result->error);
            // A message is for people: short and printable, whatever the line held.
            FUZZ_REQUIRE(result->error.size() <= 200, result->error.substr(0, 200));
            FUZZ_REQUIRE(isPlainText(result->error), result->error);
            continue;
        }
        FUZZ_REQUIRE(result->error.empty(), result->error);
        checkPosition(line, *result->position, placement);
    }
    if (strict.position) {
        FUZZ_REQUIRE(lenient.position && lenient.position->cells == strict.position->cells,
                     "the lenient reading lost a position: " + lenient.error);
    } else if (lenient.position) {
        FUZZ_REQUIRE(refusedByChessAlone(strict.error),
                     "refused for more than chess's placement: " + strict.error);
    } else {
        FUZZ_REQUIRE(lenient.error == strict.error || refusedByChessAlone(strict.error),
                     "two reasons: " + strict.error + " / " + lenient.error);
    }
    return 0;
}
