#pragma once

#include <string>

// What went wrong while reading or checking a position, and the status the process ends with.
// Stages hand it back to their caller, so they can be tested without ending the process.
struct Failure {
    std::string message;
    int status;
};

// The exit status of every failure the program reports.
constexpr int FailureStatus = -1;
