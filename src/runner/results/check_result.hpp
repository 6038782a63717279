#pragma once

#include <chrono>
#include <string>

#include "runner/selection/selection.hpp"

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
  std::chrono::nanoseconds duration{0};  // from its start to its result
};

}  // namespace tov
