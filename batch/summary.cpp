#include "batch/summary.h"

#include <algorithm>
#include <cstdio>

Summary::Summary(std::vector<std::string> statuses) {
    for (auto& status : statuses) counts_.emplace_back(std::move(status), 0);
}

void Summary::countStatus(const std::string& status) {
    ++positions_;
    const auto found = std::find_if(counts_.begin(), counts_.end(),
                                    [&](const auto& entry) { return entry.first == status; });
    if (found != counts_.end())
        ++found->second;
    else
        counts_.emplace_back(status, 1);
}

void Summary::countError() {
    ++positions_;
    ++errors_;
}

void Summary::countExportError() { ++exportErrors_; }

std::size_t Summary::count(const std::string& status) const {
    const auto found = std::find_if(counts_.begin(), counts_.end(),
                                    [&](const auto& entry) { return entry.first == status; });
    return found != counts_.end() ? found->second : 0;
}

std::string Summary::line(double seconds) const {
    std::string text = "positions " + std::to_string(positions_);
    for (const auto& [status, count] : counts_) text += ", " + status + ' ' + std::to_string(count);
    text += ", errors " + std::to_string(errors_);
    if (exportErrors_ > 0) text += ", export errors " + std::to_string(exportErrors_);
    char time[32];
    std::snprintf(time, sizeof time, ", %.2f s", seconds);
    return text + time;
}
