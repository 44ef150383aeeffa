#pragma once

#include <string>

// The solving cycle of one position file: reads, checks and solves it, writing the progress lines,
// the comments and the verdict to standard output. A bad file ends the process.
void solvePosition(const std::string& fileName);
