#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The names of the current folder's entries that match "*.txt", of any kind, in sorted order so
// that the menu is the same on every run. Case is ignored on Windows, as its wildcard does, and a
// name is left out there if the ANSI code page cannot hold it (it could not be opened). An
// unreadable folder lists nothing.
std::vector<std::string> listPositionFiles();

// Whether a name matches "*.txt" on this platform.
bool matchesPositionPattern(const std::string& name);

// Whether standard output is a terminal (a console on Windows) rather than a file or a pipe.
bool standardOutputIsTerminal();

// Whether standard error is a terminal, where a progress line that rewrites itself belongs.
bool standardErrorIsTerminal();

// Creates `path` and writes `content` into it, never replacing a file that exists (the error is
// then std::errc::file_exists). A file that could not be written whole is removed again.
std::error_code writeNewFile(const std::string& path, std::string_view content);
