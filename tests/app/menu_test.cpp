#include <gtest/gtest.h>

#include <sstream>

#include "app/menu.h"

namespace {

constexpr char MenuOfTwo[] =
    "  1\t: a.txt\n"
    "  2\t: b.txt\n"
    "===================\n"
    "  0\t: konec\n"
    "\n";

// A stream buffer that takes no byte, as a full disk or a closed output does.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// A folder listing that changes between calls: each call returns the next of `listings`, and
// the last one from then on.
ListFiles changingFolder(std::vector<std::vector<std::string>> listings) {
    auto calls = std::make_shared<std::size_t>(0);
    return [listings, calls] {
        const std::size_t call = std::min(*calls, listings.size() - 1);
        ++*calls;
        return listings[call];
    };
}

}  // namespace

// The folder changed while the menu waited, but still has the chosen entry: the number means
// the entry shown under it, not the one now in its place.
TEST(Menu, TakesTheChosenEntryFromTheListingShown) {
    std::istringstream in("9 -1 x 2");
    std::ostringstream out;
    const MenuOutcome outcome = chooseFile(
        in, out, changingFolder({{"a.txt", "b.txt"}, {"0.txt", "a.txt", "b.txt", "c.txt"}}), false);
    EXPECT_EQ(out.str(), MenuOfTwo);
    EXPECT_EQ(outcome.fileName, "b.txt");
    EXPECT_FALSE(outcome.endStatus);
}

// The folder lost the chosen entry after the menu was shown: no cycle runs without a file, and
// the menu of what is there now comes again.
TEST(Menu, ShowsTheMenuAgainWhenTheChosenEntryIsGone) {
    std::istringstream in("2 1");
    std::ostringstream out;
    const MenuOutcome outcome = chooseFile(in, out, changingFolder({{"a.txt", "b.txt"}, {"a.txt"}}), false);
    EXPECT_EQ(out.str(), std::string(MenuOfTwo) + "  1\t: a.txt\n===================\n  0\t: konec\n\n");
    EXPECT_EQ(outcome.fileName, "a.txt");
    EXPECT_FALSE(outcome.endStatus);
}

TEST(Menu, EndsWithItsStatus) {
    const struct {
        const char* what;
        const char* input;
        std::vector<std::string> names;
        int status;
        const char* output;
    } cases[] = {
        {"choice 0", "3 0 1", {"a.txt", "b.txt"}, 0, MenuOfTwo},
        {"end of input", "3 junk", {"a.txt", "b.txt"}, 0, MenuOfTwo},
        {"empty folder", "1", {}, -1, "Nenalezen zadny soubor *.txt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.input);
        std::ostringstream out;
        const MenuOutcome outcome = chooseFile(in, out, changingFolder({c.names}), false);
        EXPECT_EQ(outcome.endStatus, c.status);
        EXPECT_EQ(out.str(), c.output);
    }
}

// On a terminal a name is shown with its control characters as '?', and chosen as it is.
TEST(Menu, ShowsNamesTamedOnATerminal) {
    const std::string name = "a\x1b[2J\r\n.txt";
    const std::string menuEnd = "===================\n  0\t: konec\n\n";
    for (const bool toTerminal : {false, true}) {
        SCOPED_TRACE(toTerminal ? "terminal" : "file");
        std::istringstream in("1");
        std::ostringstream out;
        const MenuOutcome outcome = chooseFile(in, out, changingFolder({{name}}), toTerminal);
        EXPECT_EQ(out.str(), "  1\t: " + (toTerminal ? "a?[2J??.txt" : name) + "\n" + menuEnd);
        EXPECT_EQ(outcome.fileName, name);
    }
}

// A menu nobody can see is not answered: the program ends with -1 before it reads a choice.
TEST(MenuDeathTest, EndsAtOnceWhenTheMenuCannotBeWritten) {
    std::istringstream in("1");
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    EXPECT_EXIT(chooseFile(in, out, changingFolder({{"a.txt"}}), false), testing::ExitedWithCode(255), "");
}
