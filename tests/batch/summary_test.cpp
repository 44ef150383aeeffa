#include "batch/summary.h"

#include <gtest/gtest.h>

#include <string>

TEST(BatchSummary, ShowsEveryStatusInOrderThenErrorsAndTime) {
    Summary summary({"sound", "cooked", "short", "unsolved", "holds", "fails"});
    EXPECT_EQ(summary.line(0),
              "positions 0, sound 0, cooked 0, short 0, unsolved 0, holds 0, fails 0, errors 0, 0.00 s");
    for (const char* status : {"sound", "sound", "fails", "sound", "cooked"}) summary.countStatus(status);
    summary.countError();
    summary.countStatus("strange");
    EXPECT_EQ(summary.positions(), 7u);
    EXPECT_EQ(summary.errors(), 1u);
    EXPECT_EQ(summary.count("sound"), 3u);
    EXPECT_EQ(summary.count("strange"), 1u);
    EXPECT_EQ(summary.count("holds"), 0u);
    EXPECT_EQ(summary.count("unknown"), 0u);
    EXPECT_EQ(
        summary.line(0.8449),
        "positions 7, sound 3, cooked 1, short 0, unsolved 0, holds 0, fails 1, strange 1, errors 1, 0.84 s");
    const std::string slow = summary.line(1234.567);
    EXPECT_EQ(slow.substr(slow.find("errors")), "errors 1, 1234.57 s");
}
