#include "app/platform.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr char Extension[] = ".txt";
constexpr std::size_t ExtensionLength = sizeof Extension - 1;

bool sameLetter(char a, char b) {
#ifdef _WIN32
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
#else
    return a == b;
#endif
}

}  // namespace

bool matchesPositionPattern(const std::string& name) {
    if (name.size() < ExtensionLength) return false;
    return std::equal(name.end() - ExtensionLength, name.end(), Extension, sameLetter);
}

std::vector<std::string> listPositionFiles() {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(".", error);
    const std::filesystem::directory_iterator end;
    while (!error && entries != end) {
        const std::string name = entries->path().filename().string();
        if (matchesPositionPattern(name)) names.push_back(name);
        entries.increment(error);
    }
    std::sort(names.begin(), names.end());
    return names;
}
