#pragma once

#include <ostream>

#include "model/failure.h"

// Hands everything written so far to the console, file or pipe. Called only where a person must
// see the text: before the program waits for input, before a search starts, and at the end.
// Output that could not be written (a full disk, a closed output) ends the process at once with
// FailureStatus and a short message on standard error: going on would solve for nobody, or wait
// for answers to a menu nobody saw.
void flushOutput(std::ostream& out);

// Writes the failure's message and a line end to standard output, flushes it and ends the process
// with its status. Every stage's error ends the whole program this way.
[[noreturn]] void fail(const Failure& failure);
