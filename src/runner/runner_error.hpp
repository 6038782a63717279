#pragma once

#include <stdexcept>

namespace tov {

// An error that ends the process with one "error: <what()>" line and status 101:
// a bad command line, or output or a log file that cannot be written.
class RunnerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tov
