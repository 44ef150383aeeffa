#pragma once

#include <ostream>

#include "model/failure.h"

// Hands everything written so far to the console, file or pipe. Called only where a person must
// see the text: before the program waits for input, before a search starts, and at the end.
void flushOutput(std::ostream& out);

// Writes the failure's message and a line end to standard output, flushes it and ends the process
// with its status. Every stage's error ends the whole program this way.
[[noreturn]] void fail(const Failure& failure);
