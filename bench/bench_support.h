#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/problem.h"

// A position file of a benchmark folder, read and checked as the program does, comments echoed
// nowhere.
struct LoadedFile {
    std::string name;  // the file's name without ".txt"
    std::unique_ptr<Problem> problem;
};

// The position files of `folder` in name order, so that runs and samples repeat. A file that
// fails to load or check is left out with a note: it would end the program, not be solved.
std::vector<LoadedFile> loadPositionFiles(const std::filesystem::path& folder);

// The number of an argument `FLAGdigits` (e.g. "--slowest=8"), or nothing when it is not one.
std::optional<std::size_t> numberFlag(std::string_view argument, std::string_view flag);

// Starts Google Benchmark on the command line less a leading folder name, which goes to `folder`,
// and less the benchmark's own flags, which `ownFlag` takes by returning true. False when Google
// Benchmark met an argument it does not know.
bool initializeBenchmark(int argc, char** argv, std::filesystem::path& folder,
                         const std::function<bool(std::string_view)>& ownFlag = {});
