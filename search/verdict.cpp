#include "search/verdict.h"

std::string verdictLine(bool mates, bool uncertain) {
    const std::string moves = std::to_string(VerdictMoves);
    if (mates) return "[vysledek] Bily da " + moves + ". tahem mat";
    // The search met a mating line somewhere, but found no forced mate.
    if (uncertain) return "[vysledek] Neni jiste zda da bily do " + moves + ". tahu mat";
    return "[vysledek] Bily neda do " + moves + ". tahu mat";
}
