#pragma once

// The whole program: solves the file named on the command line, if any, then the files the user
// picks from the menu of the current folder until the user picks 0. Returns the exit status;
// a bad position file ends the process from inside the solving cycle. `outputIsTerminal` tells
// whether standard output is a terminal, where names and comments are shown with their control
// characters as '?' (see shownText).
int runFrontEnd(int argc, const char* const* argv, bool outputIsTerminal);
