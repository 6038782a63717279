#pragma once

#include <optional>
#include <string>

namespace tov {

// The environment variables the runner reads. A value that is not valid UTF-8
// counts as unset.
struct RunnerEnvironment {
  std::optional<std::string> test_threads;  // TOV_TEST_THREADS
  std::optional<std::string> no_capture;    // TOV_TEST_NOCAPTURE
  std::optional<std::string> experimental;  // TOV_EXPERIMENTAL
  std::optional<std::string> term;          // TERM
  std::optional<std::string> msyscon;       // MSYSCON
  std::optional<std::string> min_stack;     // TOV_MIN_STACK
};

RunnerEnvironment read_runner_environment();

}  // namespace tov
