#include "process/first_run_waits.hpp"

namespace tov {

void FirstRunWaits::record(Clock::time_point started, Clock::time_point first_run) noexcept {
  if (first_run - started < long_wait) return;
  last_long_wait_.store(first_run.time_since_epoch().count(), std::memory_order_relaxed);
}

bool FirstRunWaits::recent(Clock::time_point now) const noexcept {
  const Clock::time_point last{Clock::duration(last_long_wait_.load(std::memory_order_relaxed))};
  return last != Clock::time_point::min() && now - last < remembered;
}

FirstRunWaits& first_run_waits() {
  static FirstRunWaits waits;
  return waits;
}

}  // namespace tov
