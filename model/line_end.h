#pragma once

#include <ostream>

// Every line the program writes ends with a newline and a flush, so that a console (or a script
// reading the pipe) sees each line the moment it is complete: out << "text" << lineEnd;
inline std::ostream& lineEnd(std::ostream& out) {
    out.put('\n');
    return out.flush();
}
