/*
 * Turns the counters of a running batch into a line of text and decides when such a line is due.
 */
#include "batch/progress.h"

#include <cmath>

std::string progressLine(const Progress& progress, std::optional<std::size_t> total) {
    if (!total && progress.allSeen) total = progress.seen;
    std::string line = std::to_string(progress.done) + " / " + (total ? std::to_string(*total) : "?");
    const double rate = progress.seconds > 0 ? static_cast<double>(progress.done) / progress.seconds : 0;
    return line + ", " + std::to_string(std::llround(rate)) + " positions/s";
}

bool ProgressPacer::due(const Progress& progress) {
    const bool last = progress.allSeen && progress.done == progress.seen;
    if (last) return shown_;
    if (progress.seconds < next_) return false;
    // Counted from this report, not from the old deadline: one at 0.9 s sets 1.1, so a long pause
    // brings no burst.
    next_ = progress.seconds + 0.2;
    shown_ = true;
    return true;
}
