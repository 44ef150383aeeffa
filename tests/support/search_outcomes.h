#pragma once

#include <ostream>
#include <string>

#include "model/problem.h"
#include "search/verdict.h"
#include "tests/support/random_boards.h"

std::ostream& operator<<(std::ostream& out, const SearchAnswer& answer);

// How often each verdict turned up, so that a sample can show it is not all one kind.
struct Tally {
    int mates = 0;
    int uncertainOnly = 0;
    int certainNoMate = 0;

    void add(const SearchAnswer& answer);
};

// The fast and the replaying search must give the literal search's answer and flag.
//
// All three searches from the same board, from depth -1 up: for the side that moves first down to
// `deepest`, for the other side to depth 0 at most, as depth 1 of the literal search is dear.
// Each must leave the board as it found it. A disagreement is reported with the smallest board
// (pieces other than the kings removed one at a time) that still shows it.
void expectSameOutcomes(Problem& problem, int deepest, Tally& tally);

// The same for one side and one depth only.
void expectSameOutcome(Problem& problem, int side, int depth, Tally& tally);

// The searches on the random boards of `kind`: small boards to depth 1, where the literal search
// is cheap, and crowded ones to depth 0. Against a lone black king stalemates come often, and a
// stalemate must not pass for a mate. `share` thins every sample out.
void expectSameOutcomesOnRandomBoards(RandomBoards::Kind kind, int share);

// A hand-checked search case, which every search must answer.
struct SearchCase {
    const char* what;
    const char* board;  // FEN piece placement, row 0 first
    int side;
    int depth;
    bool mates;
    bool uncertain;
};

void expectOutcome(const SearchCase& c);
