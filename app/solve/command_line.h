#pragma once

#include <string>
#include <vector>

#include "batch/inputs.h"
#include "notation/notation.h"
#include "solution/solution.h"

// What a dvojtazka-solve command line asks for.
struct SolveCommand {
    std::vector<InputArgument> inputs;
    SolveOptions solve;
    PieceLetters letters;
    bool json = false;
    bool diagram = true;
    unsigned jobs = 0;  // 0 is one per core
    std::string exportFolder;  // empty: no export
};

struct ParsedCommand {
    enum class Action { Solve, Help, Version, BadUsage };
    Action action = Action::BadUsage;
    SolveCommand command;
    std::string error;  // why the usage is bad, for BadUsage
};

ParsedCommand parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints, and bad usage prints after its error.
std::string usageText();
