#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "batch/progress.h"

struct RunOptions {
    unsigned jobs = 0;       // threads solving; 0 is one per core
    std::size_t window = 0;  // most items taken but not yet consumed; 0 is 64 per thread
    // Most bytes the items taken but not yet consumed may weigh, by a `weightOf(const Item&)`
    // found beside the item's type; items without one weigh nothing. One item is always taken,
    // however heavy. A result is about as large as its item, so this bounds them too.
    std::size_t windowBytes = std::size_t{16} << 20;
};

// How a run went.
struct RunReport {
    double seconds = 0;
    unsigned threads = 0;  // that solved: fewer than asked for when no more could be started
};

// The number of threads `jobs` asks for: 0 is every core (1 when that is unknown).
inline unsigned threadCount(unsigned jobs) {
    if (jobs != 0) return jobs;
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace batch_detail {

template <class Item>
std::size_t itemWeight(const Item& item) {
    if constexpr (requires { weightOf(item); })
        return weightOf(item);
    else
        return 0;
}

// Whether the source can give its next item without waiting for input; a source that cannot
// tell (it has no `hasInputWaiting()`) never waits.
template <class Next>
bool hasInputWaiting(Next& next) {
    if constexpr (requires { next.hasInputWaiting(); })
        return next.hasInputWaiting();
    else
        return true;
}

// A thread, or nothing when the system can start no more.
template <class Body>
std::optional<std::thread> startThread(Body&& body) {
    try {
        return std::thread(std::forward<Body>(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

template <class Item, class Result>
struct Slot {
    std::optional<Item> item;  // taken by the thread that runs the job
    std::optional<Result> result;
    std::size_t weight = 0;  // the item's, held until the result is handed over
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
    std::size_t heldBytes = 0;             // what those items weigh
    std::size_t seen = 0;
    unsigned threads = 0;  // solving threads started
    bool allSeen = false;
    bool stopping = false;
    bool readerWaiting = false;   // for room in the window
    bool sourceWaiting = false;   // the source waits for input
    std::size_t sourceWaits = 0;  // times it began to
};

// The bounds of the window. Once it is full, reading resumes when half of it has been handed
// over, not after each result: waking the reading thread for every item would cost more than a
// short job.
struct Bounds {
    std::size_t items;
    std::size_t bytes;

    template <class Item, class Result>
    bool full(const Window<Item, Result>& window) const {
        return window.held >= items || (bytes != 0 && window.heldBytes >= bytes);
    }
    template <class Item, class Result>
    bool roomAgain(const Window<Item, Result>& window) const {
        return window.held <= items - std::max<std::size_t>(1, items / 2) &&
               (bytes == 0 || window.heldBytes <= bytes / 2);
    }
};

template <class Item, class Result, class Next>
void readItems(Window<Item, Result>& window, const Bounds& bounds, Next& next) {
    {
        // Nothing is read before it is known that some thread will solve it.
        std::unique_lock lock(window.mutex);
        window.roomReady.wait(lock, [&] { return window.stopping || window.threads > 0; });
    }
    for (;;) {
        {
            std::unique_lock lock(window.mutex);
            if (bounds.full(window)) {
                window.readerWaiting = true;
                window.roomReady.wait(lock, [&] { return window.stopping || bounds.roomAgain(window); });
                window.readerWaiting = false;
            }
            if (window.stopping) return;
            ++window.held;  // counted before it is read, so that the bound holds while reading
        }
        if (!hasInputWaiting(next)) {
            std::lock_guard guard(window.mutex);
            window.sourceWaiting = true;
            ++window.sourceWaits;
            window.resultReady.notify_one();
        }
        std::optional<Item> item = next();
        std::lock_guard guard(window.mutex);
        window.sourceWaiting = false;
        if (!item) {
            --window.held;
            window.allSeen = true;
            window.resultReady.notify_one();
            return;
        }
        const std::size_t weight = itemWeight(*item);
        window.heldBytes += weight;
        window.slots.push_back({std::move(item), std::nullopt, weight});
        ++window.seen;
        window.workReady.notify_one();
    }
}

// Each thread takes a run of the items not yet started, a share of them that shrinks as they
// run out (a long run while the window is full keeps the threads off the lock; single items at
// the end keep them all busy till the last).
template <class Item, class Result, class Job>
void runJobs(Window<Item, Result>& window, Job& job) {
    std::vector<Item> items;
    std::vector<Result> results;
    std::unique_lock lock(window.mutex);
    for (;;) {
        window.workReady.wait(
            lock, [&] { return window.stopping || window.nextToRun < window.first + window.slots.size(); });
        const std::size_t unstarted = window.first + window.slots.size() - window.nextToRun;
        if (unstarted == 0) return;
        const std::size_t begin = window.nextToRun;
        const std::size_t count = std::max<std::size_t>(1, unstarted / (std::size_t{2} * window.threads));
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
// has the total. At most options.window items, and about options.windowBytes of them, are held
// at a time, so memory does not grow with the length of the source. `consume` and `progress`
// run on the calling thread. With one thread everything does; otherwise `next` runs on a
// reading thread of its own, one call at a time, so that a source waiting for input (lines
// typed one by one) never holds back results already there. When `next` can tell that it will
// wait for input (`next.hasInputWaiting()` is false) and every result so far has been handed
// over, `progress` is also called with `waitingForInput` set, so that the caller can hand its
// output on to whoever waits for it. `job` must be safe to run on several threads at once. When
// the system cannot start as many threads as asked for, the run uses those it could start, or
// the calling thread alone.
template <class Next, class Job, class Consume, class OnProgress>
RunReport runInOrder(Next&& next, Job&& job, Consume&& consume, OnProgress&& progress,
                     RunOptions options = {}) {
    using Item = typename std::decay_t<decltype(next())>::value_type;
    using Result = std::decay_t<std::invoke_result_t<Job&, Item&&>>;
    const auto start = std::chrono::steady_clock::now();
    const auto secondsSoFar = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    Progress state;
    const auto report = [&](bool waitingForInput) {
        state.seconds = secondsSoFar();
        state.waitingForInput = waitingForInput;
        progress(static_cast<const Progress&>(state));
        state.waitingForInput = false;
    };

    const unsigned threads = threadCount(options.jobs);
    batch_detail::Window<Item, Result> window;
    std::vector<std::thread> workers;
    std::optional<std::thread> reader;
    // The number of items is set once the number of solving threads is known.
    batch_detail::Bounds bounds{0, options.windowBytes};
    if (threads > 1) {
        reader = batch_detail::startThread(
            [&window, &bounds, &next] { batch_detail::readItems(window, bounds, next); });
        if (reader) workers.reserve(threads);
        for (unsigned i = 0; reader && i < threads; ++i) {
            auto worker = batch_detail::startThread([&window, &job] { batch_detail::runJobs(window, job); });
            if (!worker) break;
            workers.push_back(std::move(*worker));
        }
        if (reader) {
            {
                std::lock_guard guard(window.mutex);
                window.threads = static_cast<unsigned>(workers.size());
                bounds.items = options.window != 0 ? options.window : std::size_t{64} * workers.size();
                window.stopping = workers.empty();
            }
            window.roomReady.notify_all();
            if (workers.empty()) {
                reader->join();
                reader.reset();
            }
        }
    }

    if (workers.empty()) {
        std::size_t toldWaitingAt = 0;  // results done when the caller was last told of a wait
        for (;;) {
            if (state.done > toldWaitingAt && !batch_detail::hasInputWaiting(next)) {
                report(true);
                toldWaitingAt = state.done;
            }
            auto item = next();
            if (!item) break;
            ++state.seen;
            Result result = job(std::move(*item));
            consume(std::move(result));
            ++state.done;
            report(false);
        }
        state.allSeen = true;
        if (state.done != 0) report(false);
        return {secondsSoFar(), 1};
    }

    bool lastToldAllSeen = true;  // nothing told yet: an empty source ends without a report
    std::size_t toldWaits = 0;    // the source's waits the caller has been told of
    std::size_t toldWaitingAt = 0;
    std::vector<Result> ready;  // the results at the front, taken under one lock
    for (;;) {
        std::size_t readyBytes = 0;
        {
            std::unique_lock lock(window.mutex);
            const auto waitTold = [&] {
                return window.slots.empty() && window.sourceWaiting && window.sourceWaits != toldWaits;
            };
            window.resultReady.wait(lock, [&] {
                return window.slots.empty() ? window.allSeen || waitTold()
                                            : window.slots.front().result.has_value();
            });
            if (window.slots.empty() && window.allSeen) {
                state.seen = window.seen;
                state.allSeen = true;
                break;
            }
            if (window.slots.empty()) {
                toldWaits = window.sourceWaits;
                lock.unlock();
                if (state.done > toldWaitingAt) report(true);
                toldWaitingAt = state.done;
                continue;
            }
            while (!window.slots.empty() && window.slots.front().result) {
                ready.push_back(std::move(*window.slots.front().result));
                readyBytes += window.slots.front().weight;
                window.slots.pop_front();
                ++window.first;
            }
            state.seen = window.seen;
            state.allSeen = window.allSeen;
        }
        for (auto& result : ready) {
            consume(std::move(result));
            ++state.done;
            report(false);
        }
        lastToldAllSeen = state.allSeen;
        std::lock_guard guard(window.mutex);
        window.held -= ready.size();
        window.heldBytes -= readyBytes;
        ready.clear();
        if (window.readerWaiting && bounds.roomAgain(window)) window.roomReady.notify_one();
    }

    {
        std::lock_guard guard(window.mutex);
        window.stopping = true;
    }
    window.workReady.notify_all();
    window.roomReady.notify_all();
    reader->join();
    for (auto& worker : workers) worker.join();
    if (!lastToldAllSeen) report(false);
    return {secondsSoFar(), static_cast<unsigned>(workers.size())};
}
