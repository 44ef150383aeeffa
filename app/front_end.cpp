#include "app/front_end.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/menu_input.h"
#include "app/platform.h"
#include "model/line_end.h"
#include "model/problem.h"

namespace {

constexpr char Usage[] = "Je akceptovan pouze jeden nepoviny parametr a sice nazev souboru se vstupnimi daty...";
constexpr char Banner[] =
    "<<<<<<<<<<<<<<<<<<<<<<<<<<<<< Vyberte vstupni data >>>>>>>>>>>>>>>>>>>>>>>>>>>>>";
constexpr int SuccessStatus = 0;

void writeMenu(std::ostream& out, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        out << "  " << i + 1 << "\t: " << names[i] << lineEnd;
    }
    out << "===================" << lineEnd;
    out << "  0\t: konec" << lineEnd << lineEnd;
}

// The next number from the input between 0 and `count`; anything else is passed over silently.
// Nothing at the end of the input.
std::optional<int> readChoice(std::istream& in, int count) {
    for (;;) {
        const MenuToken token = readMenuToken(in);
        if (token.kind == MenuToken::End) return std::nullopt;
        if (token.kind == MenuToken::Number && token.value >= 0 && token.value <= count) return token.value;
    }
}

// What the menu comes to: the name of the chosen file, or the status the program ends with.
struct MenuOutcome {
    std::string fileName;
    std::optional<int> endStatus;
};

MenuOutcome chooseFile(std::istream& in, std::ostream& out) {
    for (;;) {
        const std::vector<std::string> names = listPositionFiles();
        if (names.empty()) {
            out << "Nenalezen zadny soubor *.txt" << lineEnd;
            return {{}, FailureStatus};
        }
        writeMenu(out, names);
        const std::optional<int> choice = readChoice(in, static_cast<int>(names.size()));
        if (!choice || *choice == 0) return {{}, SuccessStatus};
        // The folder may have changed since the menu was shown; then the menu is shown anew.
        const std::vector<std::string> current = listPositionFiles();
        const auto position = static_cast<std::size_t>(*choice);
        if (position <= current.size()) return {current[position - 1], std::nullopt};
    }
}

}  // namespace

int runFrontEnd(int argc, const char* const* argv) {
    std::istream& in = std::cin;
    std::ostream& out = std::cout;
    std::optional<std::string> pending;
    if (argc > 1) {
        const std::string argument = argv[1];
        if (!argument.empty() && argument.front() == '?') {
            out << Usage << std::flush;
            return FailureStatus;
        }
        pending = argument;
    }
    for (;;) {
        if (!pending) {
            MenuOutcome outcome = chooseFile(in, out);
            if (outcome.endStatus) return *outcome.endStatus;
            pending = std::move(outcome.fileName);
        }
        out << lineEnd << '>' << *pending << lineEnd << lineEnd;
        { const Problem problem(*pending); }
        out << lineEnd << lineEnd << Banner << lineEnd << lineEnd;
        pending.reset();
    }
}
