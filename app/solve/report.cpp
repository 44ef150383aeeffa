#include "app/solve/report.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "app/shown_text.h"
#include "rules/orthodox.h"

namespace {

// --- text --------------------------------------------------------------------------------------

char diagramLetter(int code, const PieceLetters& letters) {
    const int type = pieceType(code);
    const char upper = type == Pawn ? 'P' : letters.of(type);
    return pieceColour(code) == White ? upper : static_cast<char>(upper - 'A' + 'a');
}

std::string diagram(const Problem& problem, const PieceLetters& letters) {
    std::string out = "  +-----------------+\n";
    for (int row = 0; row < BoardSize; ++row) {
        out += static_cast<char>('8' - row);
        out += " |";
        for (int col = 0; col < BoardSize; ++col) {
            const int code = problem.cell(row, col);
            out += ' ';
            out += code == Empty ? '.' : diagramLetter(code, letters);
        }
        out += " |\n";
    }
    return out + "  +-----------------+\n    a b c d e f g h\n";
}

// Writes moves in short algebraic notation, keeping the board in step with the line it shows.
class LineWriter {
public:
    LineWriter(Problem& problem, const PieceLetters& letters, RuleSet rules)
        : problem_(problem), letters_(letters), rules_(rules) {}

    std::string san(const Move& move) { return shortAlgebraic(problem_, move, letters_, rules_); }

    // The moves, each after `prefix`, joined by ", ".
    std::string list(const std::vector<Move>& moves, const std::string& prefix) {
        std::string out;
        for (const Move& move : moves) {
            if (!out.empty()) out += ", ";
            out += prefix;
            out += san(move);
        }
        return out;
    }

    // Runs `body` with `move` on the board.
    template <class Body>
    void after(Move move, const Body& body) {
        if (rules_ == RuleSet::Orthodox) {
            const OrthodoxState before = orthodox::play(problem_, move);
            body();
            orthodox::undo(problem_, move, before);
            return;
        }
        problem_.makeMove(move);
        body();
        problem_.unmakeMove(move);
    }

private:
    Problem& problem_;
    const PieceLetters& letters_;
    RuleSet rules_;
};

void writeVariations(LineWriter& writer, const std::vector<Variation>& variations, std::string& out) {
    for (const Variation& variation : variations) {
        out += "    1..." + writer.san(variation.defence);
        writer.after(variation.defence, [&] {
            out += ' ';
            out += writer.list(variation.mates, "2.");
            if (variation.mates.size() > 1) out += " (dual)";
        });
        out += "\n";
    }
}

void writeWhiteToMove(LineWriter& writer, const Solution& solution, std::string& out) {
    if (solution.setPlay) {
        out += "set play:";
        out += solution.setPlay->empty() ? " none\n" : "\n";
        writeVariations(writer, *solution.setPlay, out);
    }
    for (const Move& mate : solution.shortMates) out += "1." + writer.san(mate) + " (short mate)\n";
    for (const KeySolution& key : solution.solutions) {
        out += "1." + writer.san(key.key) + "!";
        writer.after(key.key, [&] {
            if (key.threat && key.threat->empty()) out += " zugzwang";
            if (key.threat && !key.threat->empty()) {
                out += " threat: ";
                out += writer.list(*key.threat, "2.");
            }
            out += "\n";
            writeVariations(writer, key.variations, out);
        });
    }
    for (const Try& attempt : solution.tries) {
        out += "1." + writer.san(attempt.move) + "? ";
        writer.after(attempt.move, [&] {
            for (std::size_t i = 0; i < attempt.refutations.size(); ++i) {
                if (i > 0) out += ", ";
                out += writer.san(attempt.refutations[i]);
                out += '!';
            }
        });
        out += "\n";
    }
}

void writeBlackToMove(LineWriter& writer, const Solution& solution, std::string& out) {
    for (const BlackDefence& defence : solution.defences) {
        out += "1..." + writer.san(defence.defence);
        writer.after(defence.defence, [&] {
            if (!defence.keys.empty()) {
                out += " keys: ";
                out += writer.list(defence.keys, "2.");
            }
            if (!defence.keys.empty() && !defence.shortMates.empty()) out += ";";
            if (!defence.shortMates.empty()) {
                out += " short mates: ";
                out += writer.list(defence.shortMates, "2.");
            }
            if (defence.keys.empty() && defence.shortMates.empty()) out += " no mate in two";
        });
        out += "\n";
    }
}

// --- JSON --------------------------------------------------------------------------------------

using Json = nlohmann::ordered_json;

Json moves(const std::vector<Move>& list) {
    Json out = Json::array();
    for (const Move& move : list) out.push_back(coordinateMove(move));
    return out;
}

Json variations(const std::vector<Variation>& list) {
    Json out = Json::array();
    for (const Variation& variation : list) {
        out.push_back({{"defence", coordinateMove(variation.defence)}, {"mates", moves(variation.mates)}});
    }
    return out;
}

std::vector<Move> keysOf(const Solution& solution) {
    std::vector<Move> keys;
    for (const KeySolution& key : solution.solutions) keys.push_back(key.key);
    return keys;
}

void addWhiteToMove(const Solution& solution, Json& out) {
    out["shortMates"] = moves(solution.shortMates);
    out["keys"] = moves(keysOf(solution));
    Json solutions = Json::array();
    for (const KeySolution& key : solution.solutions) {
        solutions.push_back({{"key", coordinateMove(key.key)},
                             {"threat", key.threat ? moves(*key.threat) : Json(nullptr)},
                             {"variations", variations(key.variations)}});
    }
    out["solutions"] = std::move(solutions);
    Json tries = Json::array();
    for (const Try& attempt : solution.tries) {
        tries.push_back(
            {{"move", coordinateMove(attempt.move)}, {"refutations", moves(attempt.refutations)}});
    }
    out["tries"] = std::move(tries);
    if (solution.setPlay) out["setPlay"] = variations(*solution.setPlay);
}

void addBlackToMove(const Solution& solution, Json& out) {
    Json defences = Json::array();
    for (const BlackDefence& defence : solution.defences) {
        defences.push_back({{"defence", coordinateMove(defence.defence)},
                            {"keys", moves(defence.keys)},
                            {"shortMates", moves(defence.shortMates)}});
    }
    out["defences"] = std::move(defences);
    out["failingDefences"] = moves(solution.failingDefences);
}

}  // namespace

std::string textReport(Problem& problem, const PositionRecord& record, const Solution& solution,
                       const TextLayout& layout) {
    // The one line of text from the input: it must not break into lines that look like a report's.
    std::string out = shownInLine(record.source, layout.toTerminal);
    if (!record.label.empty()) out += "  " + shownInLine(record.label, layout.toTerminal);
    out += "\n";
    out += record.fen + "\n";
    if (!record.rulesNote.empty()) out += "note: " + record.rulesNote + "\n";
    if (layout.diagram) out += diagram(problem, layout.letters);
    out += solution.toMove == White ? "White to move\n" : "Black to move\n";
    LineWriter writer(problem, layout.letters, layout.rules);
    if (solution.toMove == White) {
        writeWhiteToMove(writer, solution, out);
    } else {
        writeBlackToMove(writer, solution, out);
    }
    out += "status: " + std::string(statusName(solution.status));
    if (!solution.failingDefences.empty()) {
        out += " after ";
        out += writer.list(solution.failingDefences, "1...");
    }
    out += ", verdict: " + std::string(verdictName(solution.verdict)) + "\n\n";
    return out;
}

std::string jsonReport(const PositionRecord& record, const Solution& solution) {
    Json out;
    out["source"] = record.source;
    out["label"] = record.label;
    out["fen"] = record.fen;
    out["rules"] = record.rules == RuleSet::Orthodox ? "orthodox" : "simple";
    out["toMove"] = solution.toMove == White ? "white" : "black";
    out["verdict"] = verdictName(solution.verdict);
    out["status"] = statusName(solution.status);
    if (solution.toMove == White) {
        addWhiteToMove(solution, out);
    } else {
        addBlackToMove(solution, out);
    }
    if (!record.rulesNote.empty()) out["rulesNote"] = record.rulesNote;
    // Input bytes that are not UTF-8 (a label, a file name) are replaced, never a reason to stop.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string jsonError(const std::string& source, const std::string& message) {
    const Json out = {{"source", source}, {"error", message}};
    return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}
