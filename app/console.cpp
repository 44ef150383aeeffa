#include "app/console.h"

#include <cstdlib>
#include <iostream>

#include "model/line_end.h"

void fail(const Failure& failure) {
    std::cout << failure.message << lineEnd;
    std::exit(failure.status);
}
