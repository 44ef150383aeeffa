// The library's functions for the page's Web Worker, under the names the page calls.
#include <emscripten/bind.h>

#include "web/binding/binding.h"

EMSCRIPTEN_BINDINGS(dvojtazka) {
    emscripten::function("solve", &solveLine);
    emscripten::function("readPositionFile", &readPositionFile);
    emscripten::function("parseLine", &parseLine);
    emscripten::function("play", &playMoves);
    emscripten::function("version", &versionText);
}
