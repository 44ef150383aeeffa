#include "app/solve/run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "app/solve/report.h"
#include "batch/progress.h"
#include "batch/runner.h"
#include "batch/summary.h"
#include "fen/fen.h"

namespace {

// One input made ready to solve, or why it could not be.
struct Prepared {
    std::unique_ptr<Problem> problem;
    PositionRecord record;
    std::string error;
};

std::string fileStem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::string rulesNote(const FenPosition& position) {
    std::string ignored;
    if (position.castling != "-") ignored = "castling " + position.castling;
    if (position.enPassant != "-")
        ignored += (ignored.empty() ? "" : ", ") + ("en passant " + position.enPassant);
    if (ignored.empty()) return ignored;
    return "no castling and no en passant in these rules; ignored: " + ignored;
}

Prepared prepare(const WorkItem& item, const SolveCommand& command) {
    Prepared prepared;
    prepared.record.source = item.source;
    if (item.kind == WorkItem::Kind::Error) {
        prepared.error = item.text;
        return prepared;
    }
    auto problem = std::make_unique<Problem>();
    if (item.kind == WorkItem::Kind::PositionFile) {
        std::ostringstream comments;  // a position file's comments are not part of the report
        if (auto failure = problem->prepare(item.source, comments)) {
            prepared.error = failure->message;
            return prepared;
        }
        prepared.record.label = fileStem(item.source);
        prepared.record.rules = command.rules.value_or(RuleSet::Simple);
    } else {
        FenResult fen = parseFenLine(item.text);
        if (!fen.position) {
            prepared.error = fen.error;
            return prepared;
        }
        placeOn(*fen.position, *problem);
        problem->firstSide = fen.position->side;
        prepared.record.label = fen.position->label;
        prepared.record.rules = command.rules.value_or(RuleSet::Orthodox);
        if (prepared.record.rules == RuleSet::Simple) prepared.record.rulesNote = rulesNote(*fen.position);
    }
    prepared.record.fen = toFen(*problem, problem->firstSide);
    prepared.problem = std::move(problem);
    return prepared;
}

// What the printing thread needs of one solved input.
struct Solved {
    std::string output;  // for standard output
    std::string error;   // for standard error: the input could not be read
    std::string status;  // empty for an error
    std::string exportName;
    std::string exportText;
};

// Where an unlabelled position came from, as a name: "games-12" for line 12 of games.fen,
// "stdin-3" for standard input, "fen" for --fen, a position file's own name.
std::string sourceName(const std::string& source) {
    if (source == "--fen") return "fen";
    const auto colon = source.rfind(':');
    if (colon == std::string::npos) return fileStem(source);
    const std::string file = source.substr(0, colon);
    return (file == "-" ? "stdin" : fileStem(file)) + "-" + source.substr(colon + 1);
}

// A file name from the label, or else the source: letters, digits, '.', '-' and '_' kept, the
// rest '_', and never a hidden file.
std::string exportBaseName(const PositionRecord& record) {
    std::string base = record.label.empty() ? sourceName(record.source) : record.label;
    for (char& c : base) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-' || c == '_';
        if (!kept) c = '_';
    }
    if (base.empty() || base[0] == '.') base = "position" + base;
    return base.substr(0, 100);
}

// The summary's count of the positions that --theme left out.
constexpr const char* FilteredOut = "without the theme";

// Whether the themes found include every kind asked for.
bool showsThemes(const std::vector<Theme>& found, const std::vector<ThemeKind>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](ThemeKind kind) {
        return std::any_of(found.begin(), found.end(),
                           [&](const Theme& theme) { return theme.kind == kind; });
    });
}

Solved solveItem(const WorkItem& item, const SolveCommand& command) {
    Solved solved;
    Prepared prepared = prepare(item, command);
    if (!prepared.problem) {
        solved.error = item.source + ": " + prepared.error;
        if (command.json) solved.output = jsonError(item.source, prepared.error);
        return solved;
    }
    Problem& problem = *prepared.problem;
    SolveOptions options = command.solve;
    options.rules = prepared.record.rules;
    const Solution solution = solveProblem(problem, options);
    std::optional<ThemeReport> themes;
    if (command.themes) themes = themeReport(solution);
    if (themes && !showsThemes(themes->themes, command.themeFilter)) {
        solved.status = FilteredOut;
        return solved;
    }
    const ThemeReport* shownThemes = themes ? &*themes : nullptr;
    solved.status = statusName(solution.status);
    solved.output = command.json ? jsonReport(prepared.record, solution, shownThemes)
                                 : textReport(problem, prepared.record, solution,
                                              {command.letters, command.diagram, options.rules}, shownThemes);
    if (!command.exportFolder.empty()) {
        solved.exportName = exportBaseName(prepared.record);
        solved.exportText =
            toPositionFile(problem, problem.firstSide,
                           prepared.record.label.empty() ? prepared.record.source : prepared.record.label);
    }
    return solved;
}

// Writes the position files of --export, each name used once in a run.
class Exporter {
public:
    explicit Exporter(std::string folder) : folder_(std::move(folder)) {}

    // An error message, or empty.
    std::string write(const std::string& baseName, const std::string& text) {
        if (!ready_) {
            std::error_code error;
            std::filesystem::create_directories(folder_, error);
            ready_ = true;
        }
        std::string name = baseName + ".txt";
        for (int n = 2; !used_.insert(name).second; ++n) name = baseName + "-" + std::to_string(n) + ".txt";
        const std::string path = (std::filesystem::path(folder_) / name).string();
        std::ofstream file(path, std::ios::binary);
        file << text;
        file.close();
        if (!file) return path + ": cannot write the position file";
        return "";
    }

private:
    std::string folder_;
    bool ready_ = false;
    std::set<std::string> used_;
};

// The progress line on standard error, rewritten in place; cleared before any other line.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool enabled, std::optional<std::size_t> total)
        : err_(err), enabled_(enabled), total_(total) {}

    void update(const Progress& progress) {
        if (!enabled_ || !pacer_.due(progress)) return;
        const std::string line = progressLine(progress, total_);
        err_ << '\r' << line;
        if (line.size() < shownLength_) err_ << std::string(shownLength_ - line.size(), ' ');
        err_ << std::flush;
        shownLength_ = std::max(shownLength_, line.size());
    }

    void clear() {
        if (shownLength_ > 0) err_ << '\r' << std::string(shownLength_, ' ') << '\r' << std::flush;
        shownLength_ = 0;
    }

private:
    std::ostream& err_;
    bool enabled_;
    std::optional<std::size_t> total_;
    ProgressPacer pacer_;
    std::size_t shownLength_ = 0;
};

}  // namespace

int runSolveCommand(const SolveCommand& command, std::istream& in, std::ostream& out, std::ostream& err,
                    bool showProgress) {
    InputSequence inputs(command.inputs, in);
    std::vector<std::string> statuses{"sound", "cooked", "short", "unsolved", "holds", "fails"};
    if (!command.themeFilter.empty()) statuses.push_back(FilteredOut);
    Summary summary(std::move(statuses));
    Exporter exporter(command.exportFolder);
    // Counting goes through the inputs once more, worth it only for a line that shows the total.
    ProgressLine progress(err, showProgress, showProgress ? countWorkItems(command.inputs) : std::nullopt);
    bool anyFailed = false;
    const auto consume = [&](Solved solved) {
        if (!solved.error.empty() && !command.json) {
            progress.clear();
            err << solved.error << "\n";
        }
        out << solved.output;
        if (solved.status.empty()) {
            summary.countError();
            anyFailed = true;
            return;
        }
        summary.countStatus(solved.status);
        if (!solved.exportName.empty()) {
            const std::string error = exporter.write(solved.exportName, solved.exportText);
            if (!error.empty()) {
                progress.clear();
                err << error << "\n";
                anyFailed = true;
            }
        }
    };
    const double seconds =
        runInOrder([&] { return inputs.next(); }, [&](WorkItem item) { return solveItem(item, command); },
                   consume, [&](const Progress& state) { progress.update(state); }, {command.jobs, 0});
    out.flush();
    progress.clear();
    err << summary.line(seconds) << "\n";
    return anyFailed ? 1 : 0;
}
