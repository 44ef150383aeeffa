#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "batch/progress.h"

struct RunOptions {
    unsigned jobs = 0;       // threads solving; 0 is one per core
    std::size_t window = 0;  // most items taken but not yet consumed; 0 is 64 per thread
};

// The number of threads `jobs` asks for: 0 is every core (1 when that is unknown).
inline unsigned threadCount(unsigned jobs) {
    if (jobs != 0) return jobs;
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace batch_detail {

template <class Item, class Result>
struct Slot {
    std::optional<Item> item;  // taken by the thread that runs the job
    std::optional<Result> result;
};

// What the reading thread, the solving threads and the calling thread share, under `mutex`.
template <class Item, class Result>
struct Window {
    std::mutex mutex;
    std::condition_variable roomReady;     // `held` fell below the capacity, or the end
    std::condition_variable workReady;     // a slot to run, or the end
    std::condition_variable resultReady;   // the front slot's result, or the source used up
    std::deque<Slot<Item, Result>> slots;  // the oldest item not yet handed over first
    std::size_t first = 0;                 // the sequence number of slots.front()
    std::size_t nextToRun = 0;             // the sequence number the next free thread takes
    std::size_t held = 0;                  // taken from the source, not yet back from `consume`
    std::size_t seen = 0;
    bool allSeen = false;
    bool stopping = false;
};

// Once the window is full, reading resumes when half of it has been handed over, not after
// each result: waking this thread for every item would cost more than a short job.
inline std::size_t resumeMark(std::size_t capacity) {
    return capacity - std::max<std::size_t>(1, capacity / 2);
}

template <class Item, class Result, class Next>
void readItems(Window<Item, Result>& window, std::size_t capacity, Next& next) {
    for (;;) {
        {
            std::unique_lock lock(window.mutex);
            if (window.held == capacity)
                window.roomReady.wait(lock,
                                      [&] { return window.stopping || window.held <= resumeMark(capacity); });
            if (window.stopping) return;
            ++window.held;  // counted before it is read, so that the bound holds while reading
        }
        std::optional<Item> item = next();
        std::lock_guard guard(window.mutex);
        if (!item) {
            --window.held;
            window.allSeen = true;
            window.resultReady.notify_one();
            return;
        }
        window.slots.push_back({std::move(item), std::nullopt});
        ++window.seen;
        window.workReady.notify_one();
    }
}

// Each thread takes a run of the items not yet started, a share of them that shrinks as they
// run out (a long run while the window is full keeps the threads off the lock; single items at
// the end keep them all busy till the last).
template <class Item, class Result, class Job>
void runJobs(Window<Item, Result>& window, unsigned threads, Job& job) {
    std::vector<Item> items;
    std::vector<Result> results;
    std::unique_lock lock(window.mutex);
    for (;;) {
        window.workReady.wait(
            lock, [&] { return window.stopping || window.nextToRun < window.first + window.slots.size(); });
        const std::size_t unstarted = window.first + window.slots.size() - window.nextToRun;
        if (unstarted == 0) return;
        const std::size_t begin = window.nextToRun;
        const std::size_t count = std::max<std::size_t>(1, unstarted / (std::size_t{2} * threads));
        for (std::size_t number = begin; number < begin + count; ++number)
            items.push_back(std::move(*window.slots[number - window.first].item));
        window.nextToRun += count;
        lock.unlock();
        for (auto& item : items) results.push_back(job(std::move(item)));
        items.clear();
        lock.lock();
        // The slots cannot have gone: one is handed over only once its result is there.
        for (std::size_t i = 0; i < count; ++i)
            window.slots[begin + i - window.first].result.emplace(std::move(results[i]));
        results.clear();
        if (begin == window.first) window.resultReady.notify_one();
    }
}

}  // namespace batch_detail

// Takes items from `next()` (an std::optional, empty at the end) in order, runs `job(item)` on
// options.jobs threads, and hands every result to `consume(result)` on the calling thread in
// the order of the items, then calls `progress(const Progress&)`; once more at the end if the
// source was found used up only after the last result's report, so that the last report always
// has the total. At most options.window items are held at a time, so memory does not grow with
// the length of the source. `consume` and `progress` run on the calling thread. With one
// thread everything does; otherwise `next` runs on a reading thread of its own, one call at a
// time, so that a source waiting for input (lines typed one by one) never holds back results
// already there. `job` must be safe to run on several threads at once. Returns the seconds the
// run took.
template <class Next, class Job, class Consume, class OnProgress>
double runInOrder(Next&& next, Job&& job, Consume&& consume, OnProgress&& progress, RunOptions options = {}) {
    using Item = typename std::decay_t<decltype(next())>::value_type;
    using Result = std::decay_t<std::invoke_result_t<Job&, Item&&>>;
    const auto start = std::chrono::steady_clock::now();
    const auto secondsSoFar = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const unsigned threads = threadCount(options.jobs);
    Progress state;

    if (threads == 1) {
        while (auto item = next()) {
            ++state.seen;
            Result result = job(std::move(*item));
            consume(std::move(result));
            ++state.done;
            state.seconds = secondsSoFar();
            progress(static_cast<const Progress&>(state));
        }
        state.allSeen = true;
        if (state.done != 0) {
            state.seconds = secondsSoFar();
            progress(static_cast<const Progress&>(state));
        }
        return secondsSoFar();
    }

    const std::size_t capacity = options.window != 0 ? options.window : std::size_t{64} * threads;
    batch_detail::Window<Item, Result> window;
    std::thread reader([&window, capacity, &next] { batch_detail::readItems(window, capacity, next); });
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back([&window, threads, &job] { batch_detail::runJobs(window, threads, job); });

    bool lastToldAllSeen = true;  // nothing told yet: an empty source ends without a report
    std::vector<Result> ready;    // the results at the front, taken under one lock
    ready.reserve(capacity);
    for (;;) {
        {
            std::unique_lock lock(window.mutex);
            window.resultReady.wait(lock, [&] {
                return window.slots.empty() ? window.allSeen : window.slots.front().result.has_value();
            });
            if (window.slots.empty()) {
                state.seen = window.seen;
                state.allSeen = true;
                break;
            }
            while (!window.slots.empty() && window.slots.front().result) {
                ready.push_back(std::move(*window.slots.front().result));
                window.slots.pop_front();
                ++window.first;
            }
            state.seen = window.seen;
            state.allSeen = window.allSeen;
        }
        for (auto& result : ready) {
            consume(std::move(result));
            ++state.done;
            state.seconds = secondsSoFar();
            progress(static_cast<const Progress&>(state));
        }
        lastToldAllSeen = state.allSeen;
        std::lock_guard guard(window.mutex);
        const bool resume = window.held > batch_detail::resumeMark(capacity) &&
                            window.held - ready.size() <= batch_detail::resumeMark(capacity);
        window.held -= ready.size();
        ready.clear();
        if (resume) window.roomReady.notify_one();
    }

    {
        std::lock_guard guard(window.mutex);
        window.stopping = true;
    }
    window.workReady.notify_all();
    window.roomReady.notify_all();
    reader.join();
    for (auto& worker : workers) worker.join();
    if (!lastToldAllSeen) {
        state.seconds = secondsSoFar();
        progress(static_cast<const Progress&>(state));
    }
    return secondsSoFar();
}
