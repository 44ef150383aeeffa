#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/solve/command_line.h"
#include "app/solve/run.h"
#include "tests/support/temp_folder.h"

namespace {

const struct {
    std::vector<std::string> arguments;
    ParsedCommand::Action action;
    const char* error;  // part of the message for bad usage
} commandCases[] = {
    {{"a.txt"}, ParsedCommand::Action::Solve, ""},
    {{"--json", "--tries", "0", "--jobs", "3", "-"}, ParsedCommand::Action::Solve, ""},
    {{"--", "--json"}, ParsedCommand::Action::Solve, ""},
    {{"a.txt", "--help"}, ParsedCommand::Action::Help, ""},
    {{"--version", "--bogus"}, ParsedCommand::Action::Version, ""},
    {{}, ParsedCommand::Action::BadUsage, "no input given"},
    {{"--json"}, ParsedCommand::Action::BadUsage, "no input given"},
    {{"--bogus", "a.txt"}, ParsedCommand::Action::BadUsage, "unknown option --bogus"},
    {{"a.txt", "--tries"}, ParsedCommand::Action::BadUsage, "--tries needs a number"},
    {{"--tries", "-1", "a.txt"}, ParsedCommand::Action::BadUsage, "not a valid number: -1"},
    {{"--tries", "2x", "a.txt"}, ParsedCommand::Action::BadUsage, "not a valid number: 2x"},
    {{"--jobs", "0", "a.txt"}, ParsedCommand::Action::BadUsage, "not a valid number: 0"},
    {{"--pieces", "KDVS", "a.txt"}, ParsedCommand::Action::BadUsage, "five different capital letters"},
    {{"--pieces", "KKVSJ", "a.txt"}, ParsedCommand::Action::BadUsage, "five different capital letters"},
    {{"--export", "", "a.txt"}, ParsedCommand::Action::BadUsage, "--export needs a folder"},
    {{"--fen"}, ParsedCommand::Action::BadUsage, "--fen needs a position"},
    {{"--themes", "--theme", "zagoruiko", "a.txt"}, ParsedCommand::Action::Solve, ""},
    {{"a.txt", "--theme"}, ParsedCommand::Action::BadUsage, "--theme needs a theme name: changedMate, "},
    {{"--theme", "Mutate", "a.txt"}, ParsedCommand::Action::BadUsage, "unknown theme Mutate; one of"},
};

TEST(SolveCommandLine, ReadsOptionsAndRejectsBadUsage) {
    for (const auto& c : commandCases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ParsedCommand parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

TEST(SolveCommandLine, KeepsInputsInOrderWithTheirOptions) {
    const ParsedCommand parsed = parseCommandLine({"b.fen", "--fen", "8/8/8/8/8/8/8/K1k5 w", "--all",
                                                   "--set-play", "--pieces", "KDTLS", "--no-diagram", "-"});
    ASSERT_EQ(parsed.action, ParsedCommand::Action::Solve);
    const SolveCommand& command = parsed.command;
    ASSERT_EQ(command.inputs.size(), 3u);
    EXPECT_EQ(command.inputs[0].path, "b.fen");
    ASSERT_TRUE(command.inputs[1].ready);
    EXPECT_EQ(command.inputs[1].ready->text, "8/8/8/8/8/8/8/K1k5 w");
    EXPECT_EQ(command.inputs[2].path, "-");
    EXPECT_TRUE(command.solve.allDefences);
    EXPECT_TRUE(command.solve.setPlay);
    EXPECT_FALSE(command.diagram);
    EXPECT_EQ(command.letters.of(Rook), 'T');
}

// --theme asks for every phase whole, as --themes does.
TEST(SolveCommandLine, ThemesAskForEveryPhase) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--themes", "a.txt"},
                                                      {"--theme", "mutate", "--theme", "leGrand", "a.txt"}}) {
        SCOPED_TRACE(arguments[0]);
        const SolveCommand command = parseCommandLine(arguments).command;
        EXPECT_TRUE(command.themes);
        EXPECT_TRUE(command.solve.phases);
        EXPECT_TRUE(command.solve.setPlay);
        EXPECT_TRUE(command.solve.allDefences);
    }
    EXPECT_EQ(parseCommandLine({"--theme", "mutate", "--theme", "leGrand", "a.txt"}).command.themeFilter,
              (std::vector<ThemeKind>{ThemeKind::Mutate, ThemeKind::LeGrand}));
    EXPECT_FALSE(parseCommandLine({"a.txt"}).command.solve.phases);
}

// A published problem with an incomplete block (set play 1...Ka8 2.Rc8#, key 1.Rxc5) and one
// with a Dombrovskis as well, a zugzwang without set mates, a Black-to-move position and a bad
// line: --theme keeps the positions with every theme named, and the summary counts the rest
// apart.
TEST(SolveThemeFilter, KeepsThePositionsWithEveryThemeNamed) {
    const std::string lines =
        "1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1\n"
        "8/p4P1K/rb1N2Bp/p3P3/N3R1P1/1P1k1P2/1Pbrnp2/2R2Q2 w - - 0 1\n"
        "4k3/8/3K4/8/8/8/8/2R5 w - - 0 1\n"
        "k7/8/1K6/8/8/8/8/7R b - - 0 1\n"
        "4k3/8/3K4/8/8/8/8/2RK4 w\n";
    const struct {
        std::vector<std::string> themes;
        const char* sources;
        const char* summary;
    } cases[] = {
        {{"incompleteBlock"},
         "-:1 -:2",
         "positions 5, sound 2, cooked 0, short 0, unsolved 0, holds 0, fails 0, "
         "without the theme 2, errors 1, "},
        {{"incompleteBlock", "dombrovskis"},
         "-:2",
         "positions 5, sound 1, cooked 0, short 0, unsolved 0, holds 0, "
         "fails 0, without the theme 3, errors 1, "},
        {{"mutate"},
         "",
         "positions 5, sound 0, cooked 0, short 0, unsolved 0, holds 0, fails 0, "
         "without the theme 4, errors 1, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sources);
        std::vector<std::string> arguments{"--json"};
        for (const std::string& theme : c.themes) arguments.insert(arguments.end(), {"--theme", theme});
        arguments.push_back("-");
        ParsedCommand parsed = parseCommandLine(arguments);
        ASSERT_EQ(parsed.action, ParsedCommand::Action::Solve);
        std::istringstream in(lines);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runSolveCommand(parsed.command, in, out, err, false), 1);
        std::string sources;
        std::istringstream records(out.str());
        for (std::string line; std::getline(records, line);) {
            if (line.find("\"error\"") != std::string::npos) continue;
            const auto start = line.find("\"source\":\"") + 10;
            sources += (sources.empty() ? "" : " ") + line.substr(start, line.find('"', start) - start);
        }
        EXPECT_EQ(sources, c.sources);
        EXPECT_NE(err.str().find(c.summary), std::string::npos) << err.str();
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Each position lands in a file of its own, named by its label or where it came from, and reads
// back as the position solved.
TEST(SolveExport, WritesEachPositionAsAPositionFile) {
    TempFolder folder;
    const std::string exportFolder = folder.path("out");
    const std::string lines =
        "4k3/8/3K4/8/8/8/8/2R5 w - - id \"a/b c\";\n"
        "4k3/8/3K4/8/8/8/8/2R5 w - - id \"a/b c\";\n"
        "k7/8/1K6/8/8/8/8/7R b\n";
    ParsedCommand parsed =
        parseCommandLine({"--json", "--export", exportFolder, "-", "--fen", "7k/8/6K1/8/8/8/8/1Q6 w"});
    ASSERT_EQ(parsed.action, ParsedCommand::Action::Solve);
    parsed.command.jobs = 2;
    std::istringstream in(lines);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runSolveCommand(parsed.command, in, out, err, false), 0) << err.str();

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(exportFolder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a_b_c-2.txt", "a_b_c.txt", "fen.txt", "stdin-3.txt"}));

    // Solving the exported files by the same rules gives the same reports but for their source and
    // label (these positions have no rights a position file would lose).
    ParsedCommand again = parseCommandLine({"--json", "--rules", "orthodox", exportFolder});
    std::istringstream none;
    std::ostringstream reread;
    EXPECT_EQ(runSolveCommand(again.command, none, reread, err, false), 0) << err.str();
    const auto withoutNames = [](const std::string& report) {
        std::vector<std::string> kept;
        std::istringstream records(report);
        for (std::string line; std::getline(records, line);)
            kept.push_back(line.substr(line.find("\"fen\":")));
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    EXPECT_EQ(withoutNames(reread.str()), withoutNames(out.str()));
    EXPECT_NE(readFile(std::filesystem::path(exportFolder) / "a_b_c.txt").find("a/b c"), std::string::npos);
}

// In text the reports go to standard output, and each input that cannot be read to standard
// error as FILE:LINE and what is wrong, then the summary; the run goes on past every error.
TEST(SolveErrors, NamesTheLineAndGoesOn) {
    const std::string lines =
        "4k3/8/3K4/8/8/8/8/2RK4 w\n"
        "\n"
        "4k3/8/3K4/8/8/8/8/2R5 w\n"
        "4k3/8/3K4/8/8/8/8/2R5 x\n";
    ParsedCommand parsed = parseCommandLine({"--no-diagram", "-", "missing.fen"});
    ASSERT_EQ(parsed.action, ParsedCommand::Action::Solve);
    std::istringstream in(lines);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runSolveCommand(parsed.command, in, out, err, false), 1);
    EXPECT_EQ(out.str().rfind("-:3\n4k3/8/3K4/8/8/8/8/2R5 w - - 0 1\nWhite to move\n1.Rf1! zugzwang\n", 0),
              0u)
        << out.str();
    const std::string expectedErrors =
        "-:1: placement: more than one white king\n"
        "-:4: side to move: expected w or b, got \"x\"\n"
        "missing.fen: cannot open: No such file or directory\n"
        "positions 4, sound 1, cooked 0, short 0, unsolved 0, holds 0, fails 0, "
        "errors 3, ";
    EXPECT_EQ(err.str().substr(0, expectedErrors.size()), expectedErrors);
}

}  // namespace
