#pragma once

#include <ostream>

// Every line the program writes ends with a newline: out << "text" << lineEnd. The output is not
// flushed here but only where a person must see it (before the program waits for input, before a
// search and at the end): one system call per line made a long session spend its time writing.
inline std::ostream& lineEnd(std::ostream& out) { return out.put('\n'); }
