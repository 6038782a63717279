#pragma once

#include <optional>
#include <string>

namespace tov {

// Every environment variable the runner reads, read once. A value that is not
// valid UTF-8 counts as unset, except for NO_COLOR, whose value is never read.
struct RunnerEnvironment {
  std::optional<std::string> test_threads;  // TOV_TEST_THREADS
  std::optional<std::string> no_capture;    // TOV_TEST_NOCAPTURE
  std::optional<std::string> backtrace;     // TOV_BACKTRACE
  std::optional<std::string> min_stack;     // TOV_MIN_STACK
  std::optional<std::string> experimental;  // TOV_EXPERIMENTAL
  std::optional<std::string> term;          // TERM
  std::optional<std::string> msyscon;       // MSYSCON
  bool no_color = false;                    // NO_COLOR is set and not empty
};

RunnerEnvironment read_runner_environment();

// Stack traces follow failure reports when TOV_BACKTRACE is set to anything
// but "0".
bool stack_traces_wanted(const RunnerEnvironment& environment);

}  // namespace tov
