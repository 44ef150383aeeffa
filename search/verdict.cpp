#include "search/verdict.h"

Verdict verdictOf(SearchAnswer answer) {
    if (answer.mates) return Verdict::Mate;
    return answer.uncertain ? Verdict::Uncertain : Verdict::No;
}

SearchAnswer searchAnswer(Problem& problem, int side, int depth) {
    problem.uncertain = false;
    const bool mates = problem.searchMate(side, depth);
    return {mates, problem.uncertain};
}

std::string verdictLine(Verdict verdict) {
    const std::string moves = std::to_string(VerdictMoves);
    switch (verdict) {
        case Verdict::Mate: return "[vysledek] Bily da " + moves + ". tahem mat";
        case Verdict::Uncertain: return "[vysledek] Neni jiste zda da bily do " + moves + ". tahu mat";
        case Verdict::No: break;
    }
    return "[vysledek] Bily neda do " + moves + ". tahu mat";
}
