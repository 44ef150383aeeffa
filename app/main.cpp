// dvojtazka: solves the position files named or picked from the menu (front_end.h). app/ holds
// the front ends, each a thin main like this one: dvojtazka-solve's is solve_main.cpp, with
// app/solve/. The menu (menu.*, menu_input.*), the solving cycle of one file (solving_cycle.*),
// text from outside as a terminal shows it (shown_text.*) and the output's flush (console.*) are
// dvojtazka's; platform.* is the only code that asks which system it runs on.
#include "app/front_end.h"
#include "app/platform.h"

int main(int argc, char** argv) { return runFrontEnd(argc, argv, standardOutputIsTerminal()); }
