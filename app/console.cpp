#include "app/console.h"

#include <cstdlib>
#include <iostream>

#include "model/line_end.h"

void flushOutput(std::ostream& out) { out.flush(); }

void fail(const Failure& failure) {
    std::cout << failure.message << lineEnd;
    flushOutput(std::cout);
    std::exit(failure.status);
}
