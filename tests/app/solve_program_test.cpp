// dvojtazka-solve run as a user runs it, where only the real program shows the fault: a FIFO
// read while standard error is a terminal, and a system that lets it start few threads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

std::string readFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

constexpr char Rook[] = "4k3/8/3K4/8/8/8/8/2R5 w - - 0 1\n";

}  // namespace

// A FIFO can be read once. With standard error on a terminal (a pseudo-terminal made by
// util-linux's script) the progress line is shown, and it must not cost a reading of its own.
TEST(SolveProgram, ReadsAFifoOnceWithStandardErrorOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script command";
    TempFolder folder;
    const std::string fifo = folder.path("q.fen");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        for (int i = 0; i < 50; ++i) out << Rook;
    });
    const std::string command = "cd '" + folder.path("") +
                                "' && timeout 60 script -qec '" SOLVE_PROGRAM_PATH
                                " --json q.fen >out.jsonl' /dev/null </dev/null >terminal 2>&1";
    const int status = std::system(command.c_str());
    // Should the program never have opened the FIFO, the writer still waits for a reader.
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) close(release);
    EXPECT_EQ(status, 0) << readFile(folder.path("terminal"));
    EXPECT_EQ(lineCount(readFile(folder.path("out.jsonl"))), 50u);
}

// Where the system lets the program start only a few threads, it solves on those it has.
// Root is not held to a process limit, so root runs the program as nobody to set one.
TEST(SolveProgram, SolvesOnTheThreadsThatCouldBeStarted) {
    std::string asLimitedUser;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv command";
        asLimitedUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        // A build under a private home folder is out of that user's reach.
        if (std::system((asLimitedUser + "test -x " SOLVE_PROGRAM_PATH).c_str()) != 0)
            GTEST_SKIP() << "user nobody cannot run " SOLVE_PROGRAM_PATH;
    }
    TempFolder folder;
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += Rook;
    folder.write("many.fen", lines);
    chmod(folder.path("").c_str(), 0777);
    chmod(folder.path("many.fen").c_str(), 0644);
    // A user's processes and threads count together: a fresh user has none but these.
    const std::string command = "cd '" + folder.path("") + "' && " + asLimitedUser +
                                "bash -c 'ulimit -u 12 && " +
                                SOLVE_PROGRAM_PATH " --jobs 100 --json many.fen >out.jsonl 2>err'";
    const int status = std::system(command.c_str());
    const std::string err = readFile(folder.path("err"));
    if (err.empty() && status != 0) GTEST_SKIP() << "the limit could not be set here";
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(lineCount(readFile(folder.path("out.jsonl"))), 200u);
    EXPECT_NE(err.find(" of the 100 threads asked for could be started\n"), std::string::npos) << err;
}
