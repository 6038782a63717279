#pragma once

#include <chrono>
#include <string>

#include "process/child_process.hpp"

namespace tov {

// A time limit as notes give it: "2 s", "0.5 s".
std::string seconds_of(std::chrono::nanoseconds limit);

// How a check's child process ended, after "its process ": "exited with
// status 3", "was killed by signal 6 (SIGABRT)".
std::string process_ending(const ChildEnding& ending);

}  // namespace tov
