#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The names the menu offers, listed afresh each time they are needed.
using ListFiles = std::function<std::vector<std::string>()>;

// What the menu comes to: the name of the chosen file, or the status the program ends with.
struct MenuOutcome {
    std::string fileName;
    std::optional<int> endStatus;
};

// Shows the menu of the listed files and reads answers until one names an entry or 0. The
// chosen entry is the one shown under that number; should a second listing no longer have it
// (the folder changed while the menu waited), the menu of a fresh listing is shown.
// The names are shown as shownText shows them on a terminal when `toTerminal` is set.
MenuOutcome chooseFile(std::istream& in, std::ostream& out, const ListFiles& listFiles, bool toTerminal);
