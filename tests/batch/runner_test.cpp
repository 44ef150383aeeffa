#include "batch/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

// The numbers 0 .. count-1, one per call.
struct Counter {
    int count;
    int taken = 0;
    std::optional<int> operator()() {
        if (taken == count) return std::nullopt;
        return taken++;
    }
};

// A result that names its item and a value the job computed from it, so that a result handed
// to the wrong place shows.
struct Square {
    int item;
    long value;
    bool operator==(const Square&) const = default;
};

}  // namespace

TEST(BatchRunner, KeepsInputOrderWhateverTheThreadCount) {
    constexpr int count = 400;
    std::vector<Square> expected;
    for (int i = 0; i < count; ++i) expected.push_back({i, static_cast<long>(i) * i});
    // Jobs of random length finish out of order.
    std::vector<int> pauses;
    std::mt19937 random(12345);
    for (int i = 0; i < count; ++i) pauses.push_back(static_cast<int>(random() % 300));
    const auto job = [&](int i) {
        std::this_thread::sleep_for(std::chrono::microseconds(pauses[i]));
        return Square{i, static_cast<long>(i) * i};
    };
    for (const unsigned jobs : {1u, 2u, 8u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        for (const std::size_t window : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
            SCOPED_TRACE("window " + std::to_string(window));
            std::vector<Square> results;
            std::vector<Progress> reports;
            runInOrder(
                Counter{count}, job, [&](Square s) { results.push_back(s); },
                [&](const Progress& p) { reports.push_back(p); }, RunOptions{jobs, window});
            EXPECT_EQ(results, expected);
            // One report per result, and one more when the end of the source came after the last.
            ASSERT_GE(reports.size(), static_cast<std::size_t>(count));
            ASSERT_LE(reports.size(), static_cast<std::size_t>(count) + 1);
            for (std::size_t i = 0; i < reports.size(); ++i) {
                EXPECT_EQ(reports[i].done, std::min(i + 1, static_cast<std::size_t>(count)));
                EXPECT_GE(reports[i].seen, reports[i].done);
                if (reports[i].allSeen) {
                    EXPECT_EQ(reports[i].seen, static_cast<std::size_t>(count));
                }
                if (i > 0) {
                    EXPECT_GE(reports[i].seconds, reports[i - 1].seconds);
                }
            }
            EXPECT_TRUE(reports.back().allSeen);
        }
    }
}

TEST(BatchRunner, HoldsNoMoreThanTheWindow) {
    constexpr std::size_t window = 6;
    constexpr int count = 200;
    for (const unsigned jobs : {2u, 4u, 16u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        // The first job waits until the window is full, so that it surely fills.
        std::mutex mutex;
        std::condition_variable filled;
        std::size_t taken = 0;
        std::size_t consumed = 0;
        std::size_t mostHeld = 0;
        std::atomic<unsigned> running = 0;
        std::atomic<unsigned> mostRunning = 0;
        const auto next = [&]() -> std::optional<int> {
            std::lock_guard guard(mutex);
            if (taken == count) return std::nullopt;
            ++taken;
            mostHeld = std::max(mostHeld, taken - consumed);
            if (taken - consumed == window) filled.notify_all();
            return static_cast<int>(taken - 1);
        };
        const auto job = [&](int i) {
            const unsigned now = ++running;
            for (unsigned most = mostRunning; now > most && !mostRunning.compare_exchange_weak(most, now);) {
            }
            if (i == 0) {
                std::unique_lock lock(mutex);
                filled.wait(lock, [&] { return taken - consumed == window; });
            }
            --running;
            return i;
        };
        int expected = 0;
        runInOrder(
            next, job,
            [&](int i) {
                EXPECT_EQ(i, expected++);
                std::lock_guard guard(mutex);
                ++consumed;
            },
            [](const Progress&) {}, RunOptions{jobs, window});
        EXPECT_EQ(expected, count);
        EXPECT_EQ(mostHeld, window);
        EXPECT_LE(mostRunning.load(), jobs);
    }
}

TEST(BatchRunner, CallsBackOnTheCallingThreadAndReadsOneItemAtATime) {
    const auto caller = std::this_thread::get_id();
    for (const unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        std::atomic<int> jobsOnCaller = 0;
        std::atomic<int> readsOnCaller = 0;
        std::atomic<bool> reading = false;
        std::atomic<int> overlappingReads = 0;
        int wrongThread = 0;
        const auto onCaller = [&] {
            if (std::this_thread::get_id() != caller) ++wrongThread;
        };
        Counter counter{50};
        runInOrder(
            [&] {
                if (reading.exchange(true)) ++overlappingReads;
                if (std::this_thread::get_id() == caller) ++readsOnCaller;
                auto item = counter();
                reading = false;
                return item;
            },
            [&](int i) {
                if (std::this_thread::get_id() == caller) ++jobsOnCaller;
                return i;
            },
            [&](int) { onCaller(); }, [&](const Progress&) { onCaller(); }, RunOptions{jobs, 0});
        EXPECT_EQ(wrongThread, 0);
        EXPECT_EQ(overlappingReads.load(), 0);
        // With one thread everything runs on the caller; else neither reading nor solving does.
        EXPECT_EQ(jobsOnCaller.load(), jobs == 1 ? 50 : 0);
        EXPECT_EQ(readsOnCaller.load(), jobs == 1 ? 51 : 0);
    }
}

namespace {

// A source that gives one item, then waits until the result of that item has been consumed
// before it gives the next: like a person typing a line and reading its answer.
struct Conversation {
    std::mutex mutex;
    std::condition_variable answered;
    int asked = 0;
    int consumed = 0;
};

}  // namespace

TEST(BatchRunner, HandsOverResultsWhileTheSourceWaits) {
    for (const unsigned jobs : {1u, 2u, 8u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        Conversation talk;
        std::vector<int> results;
        runInOrder(
            [&]() -> std::optional<int> {
                std::unique_lock lock(talk.mutex);
                talk.answered.wait(lock, [&] { return talk.consumed == talk.asked; });
                if (talk.asked == 5) return std::nullopt;
                return talk.asked++;
            },
            [](int i) { return 10 * i; },
            [&](int result) {
                results.push_back(result);
                std::lock_guard guard(talk.mutex);
                ++talk.consumed;
                talk.answered.notify_all();
            },
            [](const Progress&) {}, RunOptions{jobs, 0});
        EXPECT_EQ(results, (std::vector<int>{0, 10, 20, 30, 40}));
    }
}

namespace {

// An item of a given weight in bytes, found by the runner beside the type.
struct Parcel {
    int number;
    std::size_t bytes;
};
std::size_t weightOf(const Parcel& parcel) { return parcel.bytes; }

}  // namespace

// Heavy items (a label of a megabyte) are held by weight, not only by count, while the
// consumer is slow: the first job waits until the reader stops for want of room.
TEST(BatchRunner, HoldsNoMoreBytesThanTheWindowAllows) {
    constexpr std::size_t windowBytes = 10'000;
    constexpr int count = 300;
    const auto weight = [](int i) { return std::size_t{500} + (i % 7) * 400; };
    for (const unsigned jobs : {2u, 8u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        std::mutex mutex;
        std::condition_variable stalled;
        int taken = 0;
        std::size_t heldBytes = 0;
        std::size_t mostHeldBytes = 0;
        bool full = false;
        const auto next = [&]() -> std::optional<Parcel> {
            std::lock_guard guard(mutex);
            if (taken == count) return std::nullopt;
            heldBytes += weight(taken);
            mostHeldBytes = std::max(mostHeldBytes, heldBytes);
            full = full || heldBytes >= windowBytes;
            stalled.notify_all();
            const int number = taken++;
            return Parcel{number, weight(number)};
        };
        const auto job = [&](Parcel parcel) {
            if (parcel.number == 0) {
                std::unique_lock lock(mutex);
                stalled.wait(lock, [&] { return full; });
            }
            return parcel;
        };
        int expected = 0;
        runInOrder(
            next, job,
            [&](Parcel parcel) {
                EXPECT_EQ(parcel.number, expected++);
                std::lock_guard guard(mutex);
                heldBytes -= parcel.bytes;
            },
            [](const Progress&) {}, RunOptions{jobs, 1000, windowBytes});
        EXPECT_EQ(expected, count);
        EXPECT_GE(mostHeldBytes, windowBytes);
        // The last item taken may pass the bound by its own weight, no more.
        EXPECT_LT(mostHeldBytes, windowBytes + weight(6));
    }
}

// A source that can tell it would wait for input, and waits until the answers so far have been
// handed on: a program feeding one line and waiting for its answer. Without the report that
// the source waits, the caller would never hand its output on and each line would wait here.
TEST(BatchRunner, TellsWhenTheSourceWaitsWithEveryResultHandedOver) {
    struct Feeder {
        std::mutex mutex;
        std::condition_variable handedOn;
        int given = 0;
        int consumed = 0;
        int flushed = 0;  // results consumed when the caller last handed its output on
        int stalls = 0;   // lines that waited for an answer in vain

        bool hasInputWaiting() { return given == 0 || given == 6; }
        // Six lines, each after the answer to the one before, then at once the end.
        std::optional<int> operator()() {
            std::unique_lock lock(mutex);
            if (given == 6) return std::nullopt;
            if (!handedOn.wait_for(lock, std::chrono::seconds(5), [&] { return flushed == given; })) ++stalls;
            return given++;
        }
    };
    for (const unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        Feeder feeder;
        std::vector<int> results;
        int waitReports = 0;
        runInOrder(
            feeder, [](int i) { return 10 * i; },
            [&](int result) {
                results.push_back(result);
                std::lock_guard guard(feeder.mutex);
                ++feeder.consumed;
            },
            [&](const Progress& progress) {
                if (!progress.waitingForInput) return;
                ++waitReports;
                EXPECT_EQ(progress.done, static_cast<std::size_t>(feeder.consumed));
                std::lock_guard guard(feeder.mutex);
                feeder.flushed = feeder.consumed;
                feeder.handedOn.notify_all();
            },
            RunOptions{jobs, 0});
        EXPECT_EQ(results, (std::vector<int>{0, 10, 20, 30, 40, 50}));
        EXPECT_EQ(feeder.stalls, 0);
        // Once after each of the first five answers; the source said it would not wait before
        // the first line or the end.
        EXPECT_EQ(waitReports, 5);
    }
}

TEST(BatchRunner, MovesItemsAndResultsThatCannotBeCopied) {
    for (const unsigned jobs : {1u, 4u}) {
        int made = 0;
        std::vector<int> results;
        runInOrder(
            [&]() -> std::optional<std::unique_ptr<int>> {
                if (made == 20) return std::nullopt;
                return std::make_unique<int>(made++);
            },
            [](std::unique_ptr<int> item) { return std::make_unique<int>(*item + 100); },
            [&](std::unique_ptr<int> result) { results.push_back(*result); }, [](const Progress&) {},
            RunOptions{jobs, 3});
        ASSERT_EQ(results.size(), 20u);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(results[i], i + 100);
    }
}

TEST(BatchRunner, EndsAtOnceOnAnEmptySource) {
    for (const unsigned jobs : {1u, 4u}) {
        int calls = 0;
        runInOrder(
            Counter{0}, [](int i) { return i; }, [&](int) { ++calls; }, [&](const Progress&) { ++calls; },
            RunOptions{jobs, 0});
        EXPECT_EQ(calls, 0);
    }
}

TEST(BatchRunner, CountsEveryCoreForZeroJobs) {
    EXPECT_GE(threadCount(0), 1u);
    EXPECT_EQ(threadCount(3), 3u);
}
