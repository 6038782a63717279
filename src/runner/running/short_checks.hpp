#pragma once

#include <chrono>

namespace tov {

// Whether the checks lately run were short: so short that one finishes
// sooner on the processor of the thread that started it than on another,
// which would first have to be woken for it. A running mean that weighs the
// latest check an eighth, so that one long check among short ones, or the
// other way round, does not change the answer.
class ShortChecks {
 public:
  // About what starting a thread costs.
  static constexpr std::chrono::nanoseconds short_check = std::chrono::microseconds(20);

  void record(std::chrono::nanoseconds duration) noexcept { mean_ += (duration - mean_) / 8; }
  bool lately() const noexcept { return mean_ < short_check; }

 private:
  std::chrono::nanoseconds mean_ = short_check;  // before any check: not short
};

}  // namespace tov
