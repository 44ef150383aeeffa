#pragma once

#include <iosfwd>
#include <string>

// The solving cycle of one position file: reads, checks and solves it, writing the progress lines
// and the verdict to standard output and the file's comments to `echo`. A bad file ends the
// process.
void solvePosition(const std::string& fileName, std::ostream& echo);
