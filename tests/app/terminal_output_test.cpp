#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

std::string readFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The terminal turns each line end into CR LF.
std::string asOnTerminal(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

}  // namespace

// The real program on a pseudo-terminal (made by util-linux's script): a comment and a file name
// full of escape sequences and other control characters, C1 ones included, must not reach it,
// tabs and the letters of UTF-8 aside.
TEST(TerminalOutput, ShowsControlCharactersOfCommentsAndNamesAsQuestionMarks) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script command";
    TempFolder folder;
    folder.write("x\x1b[31m.txt",
                 "; \x1b[2J\x1b[Hfake\r[vysledek]\a\x7f"
                 "end\ttab \x9b"
                 "1m\xc2\x9b"
                 "2J \xc4\x8d\n"
                 "[B]\nC5..............\n................\n..B5............\n................\n"
                 "................\n................\n................\n..............B1\n");
    folder.write("input", "1\n0\n");
    const std::string command = "cd '" + folder.path("") +
                                "' && script -qec '" PROGRAM_PATH
                                " <input' /dev/null </dev/null >output 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(folder.path("output"));
    const std::string menu =
        "  1\t: x?[31m.txt\n"
        "===================\n"
        "  0\t: konec\n"
        "\n";
    const std::string expected =
        menu +
        "\n>x?[31m.txt\n\n"
        "[vyckejte prosim... nacitam data...]\n\n"
        "?[2J?[Hfake?[vysledek]??end\ttab ?1m?2J \xc4\x8d\n"
        "[vyckejte prosim... kontroluji nactena data...]\n\n"
        "[vyckejte prosim... zpracovavam data...]\n\n"
        "\n[vysledek] Bily da 2. tahem mat\n"
        "\n\n<<<<<<<<<<<<<<<<<<<<<<<<<<<<< Vyberte vstupni data >>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n\n" +
        menu;
    EXPECT_EQ(readFile(folder.path("output")), asOnTerminal(expected));
}

// dvojtazka-solve on a pseudo-terminal: a file name and an EPD label that would clear the screen
// or drive it with a C1 control show them as '?' in the report's first line.
TEST(TerminalOutput, SolveShowsControlCharactersOfNamesAndLabelsAsQuestionMarks) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script command";
    TempFolder folder;
    folder.write("e\x1b[2J.fen",
                 "4k3/8/3K4/8/8/8/8/2R5 w - - id \"\x9b"
                 "31mEVIL\r\";\n");
    const std::string command = "cd '" + folder.path("") +
                                "' && script -qec '" SOLVE_PROGRAM_PATH
                                " --no-diagram *.fen 2>errors' /dev/null </dev/null >output 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(folder.path("output"));
    const std::string expected =
        "e?[2J.fen:1  ?31mEVIL?\n"
        "4k3/8/3K4/8/8/8/8/2R5 w - - 0 1\n"
        "White to move\n"
        "1.Rf1! zugzwang\n"
        "    1...Kd8 2.Rf8#\n"
        "1.Rc8+? Kf7!\n"
        "status: sound, verdict: mate\n\n";
    EXPECT_EQ(readFile(folder.path("output")), asOnTerminal(expected));
}
