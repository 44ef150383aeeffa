/*
 * Joins the counts of a batch into one comma-separated line, keeping the statuses in the caller's
 * order.
 */
#include "batch/summary.h"

#include <cstdio>

std::string summaryLine(std::size_t positions, const std::vector<std::pair<const char*, std::size_t>>& counts,
                        std::size_t errors, std::size_t exportErrors, double seconds) {
    std::string text = "positions " + std::to_string(positions);
    for (const auto& [status, count] : counts)
        text += ", " + std::string(status) + ' ' + std::to_string(count);
    text += ", errors " + std::to_string(errors);
    if (exportErrors > 0) text += ", export errors " + std::to_string(exportErrors);
    char time[32];
    // Two decimals: 0.844 gives "0.84 s". snprintf cuts the text at 31 characters rather than
    // overrun.
    std::snprintf(time, sizeof time, ", %.2f s", seconds);
    return text + time;
}
