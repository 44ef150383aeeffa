#include "app/front_end.h"
#include "app/platform.h"

int main(int argc, char** argv) { return runFrontEnd(argc, argv, standardOutputIsTerminal()); }
