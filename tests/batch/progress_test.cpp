/*
 * Checks the text of a progress line and when a pacer lets one be shown, with made-up elapsed
 * seconds so that nothing has to wait.
 */
#include "batch/progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(BatchProgress, ShowsDoneTotalAndRate) {
    // The rate is done by seconds: 1200 / 0.8 gives 1500, and 7 / 3.0 shows as 2. Without a total,
    // the seen count serves once all is seen.
    const struct {
        Progress progress;
        std::optional<std::size_t> total;
        const char* line;
    } cases[] = {
        {{1200, 1232, false, 0.8}, 2284, "1200 / 2284, 1500 positions/s"},
        {{1200, 1232, false, 0.8}, std::nullopt, "1200 / ?, 1500 positions/s"},
        {{2000, 2284, true, 2.0}, std::nullopt, "2000 / 2284, 1000 positions/s"},
        {{7, 9, false, 3.0}, 9, "7 / 9, 2 positions/s"},
        {{0, 1, false, 0.0}, std::nullopt, "0 / ?, 0 positions/s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(progressLine(c.progress, c.total), c.line);
    }
}

TEST(BatchProgress, PacesLinesAndEndsAShownOneComplete) {
    ProgressPacer quick;
    EXPECT_FALSE(quick.due({1, 5, false, 0.1}));
    EXPECT_FALSE(quick.due({5, 5, true, 0.4}));  // over before a line was worth it

    ProgressPacer slow;
    // After the line at 0.5, 0.69 is too soon and 0.71 is due.
    const struct {
        double seconds;
        bool due;
    } steps[] = {{0.3, false}, {0.5, true},  {0.6, false}, {0.69, false},
                 {0.71, true}, {0.8, false}, {2.0, true}};
    std::size_t done = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.seconds);
        EXPECT_EQ(slow.due({++done, 100, false, step.seconds}), step.due);
    }
    EXPECT_TRUE(slow.due({100, 100, true, 2.01}));
}
