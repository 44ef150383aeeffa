#include "app/console.h"

#include <cstdlib>
#include <iostream>

#include "model/line_end.h"

namespace {

constexpr char WriteFailed[] = "Chyba pri zapisu na standardni vystup";

}  // namespace

void flushOutput(std::ostream& out) {
    // A failed write marks the stream bad, whether it failed now or while the text was buffered.
    if (out.flush()) return;
    std::cerr << WriteFailed << '\n';
    std::exit(FailureStatus);
}

void fail(const Failure& failure) {
    std::cout << failure.message << lineEnd;
    flushOutput(std::cout);
    std::exit(failure.status);
}
