#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "benchmarking/measured_text.hpp"
#include "runner/selection/selection.hpp"

namespace tov {

struct CheckOutcome {
  enum class Kind { Passed, Failed, Ignored, Measured };
  Kind kind = Kind::Passed;
  // Why a failed check failed, when more than a failure report says it; why
  // a check skipped itself while it ran.
  std::string text;
};

// A check's result as it reaches the runner thread.
struct CompletedCheck {
  SelectedCheck check;
  CheckOutcome outcome;
  std::string captured;  // the bytes of its capture buffer
  std::chrono::nanoseconds duration{0};  // from its start to its result
  std::optional<detail::Measured> measured;  // a measured benchmark's figures
};

// Why an ignored check was ignored, when anything says: the reason it gave
// as it skipped itself, or its decoration's.
inline std::optional<std::string_view> ignore_reason(const CompletedCheck& completed) {
  if (!completed.outcome.text.empty()) return completed.outcome.text;
  return completed.check.descriptor->ignore_message;
}

}  // namespace tov
