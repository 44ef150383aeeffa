#pragma once

#include <istream>
#include <ostream>

#include "app/solve/command_line.h"

// Solves every input of the command in order, writing reports to `out` and errors, progress and
// the summary line to `err`. Returns the exit status: 0 when every input was solved, 1 when some
// could not be read or exported.
int runSolveCommand(const SolveCommand& command, std::istream& in, std::ostream& out, std::ostream& err,
                    bool showProgress);
