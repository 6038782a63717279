#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "runner/selection.hpp"

namespace tov {

struct CheckOutcome {
  enum class Kind { Passed, Failed, Ignored };
  Kind kind = Kind::Passed;
  std::string text;  // why a failed check failed, when more than a failure report says it
};

// A check's result as it reaches the runner thread.
struct CompletedCheck {
  SelectedCheck check;
  CheckOutcome outcome;
  std::string captured;  // the bytes of its capture buffer
};

// What a run has reported so far; owned by the runner thread.
struct RunState {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t measured = 0;  // benchmarks are run as checks, never measured
  std::size_t filtered_out = 0;
  // (name, captured output), in completion order.
  std::vector<std::pair<std::string, std::string>> failures;
  std::vector<std::pair<std::string, std::string>> successes;

  void record(const CompletedCheck& completed);
  bool succeeded() const { return failed == 0; }
};

}  // namespace tov
