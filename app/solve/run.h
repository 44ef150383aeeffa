#pragma once

#include <istream>
#include <ostream>

#include "app/solve/command_line.h"

// Which of the two output streams are terminals: there text from the inputs is shown as
// shownText shows it, and standard error gets the progress line, kept clear of every other line.
struct Terminals {
    bool out = false;
    bool err = false;
};

// Solves every input of the command in order, writing reports to `out` and errors, progress and
// the summary line to `err`. Returns the exit status: 0 when every input was solved, 1 when some
// could not be read or exported.
int runSolveCommand(const SolveCommand& command, std::istream& in, std::ostream& out, std::ostream& err,
                    Terminals terminals);
