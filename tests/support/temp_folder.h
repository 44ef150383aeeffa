#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object dies. For files that are clearer written by the test than committed, such as lines of
// exact lengths or bytes an editor would change.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            auto candidate = base / ("dvojtazka-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) path_ = candidate;
        }
        if (path_.empty()) ADD_FAILURE() << "no temporary folder under " << base;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The full name of `name` inside the folder, whether or not it exists.
    std::string path(const std::string& name) const { return (path_ / name).string(); }

    // Writes `content` byte for byte and returns the file's full name.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string fullName = path(name);
        std::ofstream out(fullName, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) ADD_FAILURE() << "cannot write " << fullName;
        return fullName;
    }

private:
    std::filesystem::path path_;
};
