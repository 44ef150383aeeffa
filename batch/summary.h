#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The counters of a batch: every item is a position, solved with one of the caller's statuses
// or not read at all (an error).
class Summary {
public:
    // The statuses in the order the summary line shows them, each shown even when its count is 0.
    explicit Summary(std::vector<std::string> statuses);

    // A status not named at construction is added after the others.
    void countStatus(const std::string& status);
    void countError();
    // A position solved whose file could not be exported; it counts among its status too.
    void countExportError();

    std::size_t positions() const { return positions_; }
    std::size_t errors() const { return errors_; }
    std::size_t exportErrors() const { return exportErrors_; }
    std::size_t count(const std::string& status) const;

    // "positions 2284, sound 1500, cooked 40, ..., errors 0, 0.84 s", with "export errors N"
    // before the time when there were any.
    std::string line(double seconds) const;

private:
    std::vector<std::pair<std::string, std::size_t>> counts_;
    std::size_t positions_ = 0;
    std::size_t errors_ = 0;
    std::size_t exportErrors_ = 0;
};
