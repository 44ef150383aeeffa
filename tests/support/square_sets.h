#pragma once

#include <gtest/gtest.h>

#include "model/problem.h"

// Whether the position's square sets say what its cells say: the sets of the same cells set up on
// an empty board, square by square.
inline ::testing::AssertionResult setsMatchCells(const Problem& problem) {
    Problem fresh;
    fresh.setBoard(problem.board());
    for (int code = 0; code <= kingCode(Black); ++code) {
        if (problem.piecesOf(code) != fresh.piecesOf(code))
            return ::testing::AssertionFailure() << "the set of piece code " << code << " is off";
    }
    for (const int colour : {White, Black}) {
        if (problem.colourSet(colour) != fresh.colourSet(colour))
            return ::testing::AssertionFailure() << "the set of colour " << colour << " is off";
    }
    return ::testing::AssertionSuccess();
}
