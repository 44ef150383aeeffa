/*
 * Takes one file through loading, checking, preparation and search in that order, where a failure
 * in either of the first two ends the process, so the search sees only a position that passed
 * both.
 */
#include <iostream>

#include "app/console.h"
#include "model/line_end.h"
#include "model/problem.h"
#include "search/verdict.h"

namespace {

void writeProgress(const char* text) { std::cout << text << lineEnd << lineEnd; }

}  // namespace

void Problem::solve(const std::string& fileName, std::ostream& echo) {
    // The verdict reads this after the search, so nothing from before may remain.
    uncertain = 0;
    writeProgress("[vyckejte prosim... nacitam data...]");
    if (auto failure = loadPosition(fileName, echo)) fail(*failure);
    writeProgress("[vyckejte prosim... kontroluji nactena data...]");
    if (auto failure = checkPosition()) fail(*failure);
    initDirections();
    writeProgress("[vyckejte prosim... zpracovavam data...]");
    // The search can take a while: the user sees that it is working.
    flushOutput(std::cout);
    const bool mates = searchMate(firstSide, 1);
    std::cout << lineEnd << verdictLine(mates, uncertain != 0) << lineEnd;
}
