#pragma once

#include <cstddef>
#include <optional>
#include <string>

// How far a batch has come, told to the caller after each result it has consumed.
struct Progress {
    std::size_t done = 0;  // results handed to the consumer
    std::size_t seen = 0;  // items taken from the source so far
    bool allSeen = false;  // whether the source is used up, so that `seen` is the total
    double seconds = 0;    // since the run began
    // Told with no new result: the source waits for input and every result so far is handed over.
    bool waitingForInput = false;
};

// "1200 / 2284, 1450 positions/s": the total is `total` when known beforehand, else `seen` once
// the source is used up, else "?".
std::string progressLine(const Progress& progress, std::optional<std::size_t> total);

// Says when a progress line is worth writing: not for a batch that ends within half a second,
// then at most five times a second, and always for the report that ends the batch, so that a
// line once shown ends complete.
class ProgressPacer {
public:
    bool due(const Progress& progress);

private:
    double next_ = 0.5;
    bool shown_ = false;
};
