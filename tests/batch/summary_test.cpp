/*
 * Counts outcomes and an error one at a time, then compares the summary as text, which fixes the
 * order of the counts, their separators and the rounding of the time.
 */
#include "batch/summary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Outcome { Sound, Cooked, Short, Unsolved, Holds, Fails, Strange, Unknown };

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Sound: return "sound";
        case Outcome::Cooked: return "cooked";
        case Outcome::Short: return "short";
        case Outcome::Unsolved: return "unsolved";
        case Outcome::Holds: return "holds";
        case Outcome::Fails: return "fails";
        case Outcome::Strange: return "strange";
        case Outcome::Unknown: return "unknown";
    }
    return "";
}

}  // namespace

TEST(BatchSummary, ShowsEveryStatusInOrderThenErrorsAndTime) {
    using enum Outcome;
    Summary<Outcome> summary({Sound, Cooked, Short, Unsolved, Holds, Fails}, outcomeName);
    EXPECT_EQ(summary.line(0),
              "positions 0, sound 0, cooked 0, short 0, unsolved 0, holds 0, fails 0, errors 0, 0.00 s");
    for (Outcome status : {Sound, Sound, Fails, Sound, Cooked}) summary.countStatus(status);
    summary.countError();
    // Strange is not among the six statuses given to the constructor. Once counted it gets a place
    // after them and before the errors, while Unknown, never counted, stays out of the line.
    summary.countStatus(Strange);
    // Errors and unlisted statuses are positions too: five listed ones, one error and one Strange
    // make 7.
    EXPECT_EQ(summary.positions(), 7u);
    EXPECT_EQ(summary.errors(), 1u);
    EXPECT_EQ(summary.count(Sound), 3u);
    EXPECT_EQ(summary.count(Strange), 1u);
    EXPECT_EQ(summary.count(Holds), 0u);
    EXPECT_EQ(summary.count(Unknown), 0u);
    EXPECT_EQ(
        summary.line(0.8449),
        "positions 7, sound 3, cooked 1, short 0, unsolved 0, holds 0, fails 1, strange 1, errors 1, 0.84 s");
    const std::string slow = summary.line(1234.567);
    EXPECT_EQ(slow.substr(slow.find("errors")), "errors 1, 1234.57 s");
}
