#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// "positions 2284, sound 1500, cooked 40, ..., errors 0, 0.84 s", with "export errors N" before
// the time when there were any: each status by its name, with its count.
std::string summaryLine(std::size_t positions, const std::vector<std::pair<const char*, std::size_t>>& counts,
                        std::size_t errors, std::size_t exportErrors, double seconds);

// The counters of a batch: every item is a position, solved with one of the caller's statuses
// or not read at all (an error). A status is any value with ==, shown by the name the caller's
// function gives it.
template <typename Status>
class Summary {
public:
    using Name = const char* (*)(Status);

    // The statuses in the order the summary line shows them, each shown even when its count is 0.
    Summary(const std::vector<Status>& statuses, Name name) : name_(name) {
        for (const Status& status : statuses) counts_.emplace_back(status, 0);
    }

    // A status not named at construction is added after the others.
    void countStatus(const Status& status) {
        ++positions_;
        if (const auto found = find(status); found != counts_.end())
            ++found->second;
        else
            counts_.emplace_back(status, 1);
    }
    void countError() {
        ++positions_;
        ++errors_;
    }
    // A position solved whose file could not be exported; it counts among its status too.
    void countExportError() { ++exportErrors_; }

    std::size_t positions() const { return positions_; }
    std::size_t errors() const { return errors_; }
    std::size_t exportErrors() const { return exportErrors_; }
    std::size_t count(const Status& status) const {
        const auto found = find(status);
        return found != counts_.end() ? found->second : 0;
    }

    std::string line(double seconds) const {
        std::vector<std::pair<const char*, std::size_t>> named;
        for (const auto& [status, count] : counts_) named.emplace_back(name_(status), count);
        return summaryLine(positions_, named, errors_, exportErrors_, seconds);
    }

private:
    auto find(const Status& status) {
        return std::find_if(counts_.begin(), counts_.end(),
                            [&](const auto& entry) { return entry.first == status; });
    }
    auto find(const Status& status) const {
        return std::find_if(counts_.begin(), counts_.end(),
                            [&](const auto& entry) { return entry.first == status; });
    }

    Name name_;
    std::vector<std::pair<Status, std::size_t>> counts_;
    std::size_t positions_ = 0;
    std::size_t errors_ = 0;
    std::size_t exportErrors_ = 0;
};
