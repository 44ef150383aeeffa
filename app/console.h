#pragma once

#include "model/failure.h"

// Writes the failure's message and a line end to standard output and ends the process with its
// status. Every stage's error ends the whole program this way.
[[noreturn]] void fail(const Failure& failure);
