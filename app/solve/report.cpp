#include "app/solve/report.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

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

// Writes moves in short algebraic notation, keeping the board in step with the line it shows,
// and notes where each move went in the text when asked to.
class LineWriter {
public:
    LineWriter(Problem& problem, const PieceLetters& letters, RuleSet rules,
               std::vector<WrittenMove>* written)
        : problem_(problem), letters_(letters), rules_(rules), written_(written) {}

    void write(std::string& out, const Move& move) {
        const std::size_t begin = out.size();
        out += shortAlgebraic(problem_, move, letters_, rules_);
        if (!written_) return;
        std::vector<std::optional<Move>> line = line_;
        line.push_back(move);
        written_->push_back({begin, out.size(), std::move(line)});
    }

    // The moves, each after `prefix`, joined by ", ".
    void list(std::string& out, const std::vector<Move>& moves, const std::string& prefix) {
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (i > 0) out += ", ";
            out += prefix;
            write(out, moves[i]);
        }
    }

    // Runs `body` with `move` on the board and on the line of play.
    template <class Body>
    void after(Move move, const Body& body) {
        line_.push_back(move);
        if (rules_ == RuleSet::Orthodox) {
            const OrthodoxState before = orthodox::play(problem_, move);
            body();
            orthodox::undo(problem_, move, before);
        } else {
            problem_.makeMove(move);
            body();
            problem_.unmakeMove(move);
        }
        line_.pop_back();
    }

    // Runs `body` as if the side to move passed: for a threat, and for set play.
    template <class Body>
    void afterPass(const Body& body) {
        line_.push_back(std::nullopt);
        body();
        line_.pop_back();
    }

private:
    Problem& problem_;
    const PieceLetters& letters_;
    RuleSet rules_;
    std::vector<WrittenMove>* written_;
    std::vector<std::optional<Move>> line_;  // the moves played from the diagram to the board shown
};

void writeVariations(LineWriter& writer, const std::vector<Variation>& variations, std::string& out) {
    for (const Variation& variation : variations) {
        out += "    1...";
        writer.write(out, variation.defence);
        writer.after(variation.defence, [&] {
            out += ' ';
            writer.list(out, variation.mates, "2.");
            if (variation.mates.size() > 1) out += " (dual)";
        });
        out += "\n";
    }
}

void writeWhiteToMove(LineWriter& writer, const Solution& solution, std::string& out) {
    if (solution.setPlay) {
        out += "set play:";
        out += solution.setPlay->empty() ? " none\n" : "\n";
        writer.afterPass([&] { writeVariations(writer, *solution.setPlay, out); });
    }
    for (const Move& mate : solution.shortMates) {
        out += "1.";
        writer.write(out, mate);
        out += " (short mate)\n";
    }
    for (const KeySolution& key : solution.solutions) {
        out += "1.";
        writer.write(out, key.key);
        out += "!";
        writer.after(key.key, [&] {
            if (key.threat && key.threat->empty()) out += " zugzwang";
            if (key.threat && !key.threat->empty()) {
                out += " threat: ";
                writer.afterPass([&] { writer.list(out, *key.threat, "2."); });
            }
            out += "\n";
            writeVariations(writer, key.variations, out);
        });
    }
    for (const Try& attempt : solution.tries) {
        out += "1.";
        writer.write(out, attempt.move);
        out += "? ";
        writer.after(attempt.move, [&] {
            for (std::size_t i = 0; i < attempt.refutations.size(); ++i) {
                if (i > 0) out += ", ";
                writer.write(out, attempt.refutations[i]);
                out += '!';
            }
        });
        out += "\n";
    }
}

void writeBlackToMove(LineWriter& writer, const Solution& solution, std::string& out) {
    for (const BlackDefence& defence : solution.defences) {
        out += "1...";
        writer.write(out, defence.defence);
        writer.after(defence.defence, [&] {
            if (!defence.keys.empty()) {
                out += " keys: ";
                writer.list(out, defence.keys, "2.");
            }
            if (!defence.keys.empty() && !defence.shortMates.empty()) out += ";";
            if (!defence.shortMates.empty()) {
                out += " short mates: ";
                writer.list(out, defence.shortMates, "2.");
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
                       const TextLayout& layout, std::vector<WrittenMove>* written) {
    std::string out = record.source + (record.label.empty() ? "" : "  " + record.label) + "\n";
    out += record.fen + "\n";
    if (!record.rulesNote.empty()) out += "note: " + record.rulesNote + "\n";
    if (layout.diagram) out += diagram(problem, layout.letters);
    out += solution.toMove == White ? "White to move\n" : "Black to move\n";
    LineWriter writer(problem, layout.letters, layout.rules, written);
    if (solution.toMove == White) {
        writeWhiteToMove(writer, solution, out);
    } else {
        writeBlackToMove(writer, solution, out);
    }
    out += "status: " + std::string(statusName(solution.status));
    if (!solution.failingDefences.empty()) {
        out += " after ";
        writer.list(out, solution.failingDefences, "1...");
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
