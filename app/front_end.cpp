#include "app/front_end.h"

#include <iostream>
#include <optional>
#include <string>

#include "app/menu.h"
#include "app/platform.h"
#include "app/solve.h"
#include "model/failure.h"
#include "model/line_end.h"

namespace {

constexpr char Usage[] = "Je akceptovan pouze jeden nepoviny parametr a sice nazev souboru se vstupnimi daty...";
constexpr char Banner[] =
    "<<<<<<<<<<<<<<<<<<<<<<<<<<<<< Vyberte vstupni data >>>>>>>>>>>>>>>>>>>>>>>>>>>>>";

}  // namespace

int runFrontEnd(int argc, const char* const* argv) {
    std::istream& in = std::cin;
    std::ostream& out = std::cout;
    std::optional<std::string> pending;
    if (argc > 1) {
        const std::string argument = argv[1];
        if (!argument.empty() && argument.front() == '?') {
            out << Usage << std::flush;
            return FailureStatus;
        }
        pending = argument;
    }
    for (;;) {
        if (!pending) {
            MenuOutcome outcome = chooseFile(in, out, listPositionFiles);
            if (outcome.endStatus) return *outcome.endStatus;
            pending = std::move(outcome.fileName);
        }
        out << lineEnd << '>' << *pending << lineEnd << lineEnd;
        solvePosition(*pending);
        out << lineEnd << lineEnd << Banner << lineEnd << lineEnd;
        pending.reset();
    }
}
