#pragma once

#include <stdexcept>

#include "check_failure/failure_status.hpp"

namespace tov {

// An error that ends the process with one "error: <what()>" line and status 101:
// a bad command line, or output or a log file that cannot be written.
// Problems found while settling or running the run are raised as check
// failures instead (a bad TOV_TEST_THREADS, a thread that cannot start, an
// argument that is not UTF-8): they print a failure report naming the
// runner thread, not an "error: " line, and also end with status 101.
// Below both, what may fail without ending anything returns an Expected
// (text/expected.hpp) holding its result or its error, and its caller
// decides which of the two endings the error becomes.
class RunnerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tov
