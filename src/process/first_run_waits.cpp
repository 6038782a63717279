/*
 * Two long waits less than 100 ms apart store a confirmation time, which recent() honours for one
 * second; both times are atomic clock counts, so threads record without a lock.
 */
#include "process/first_run_waits.hpp"

namespace tov {

namespace {

FirstRunWaits::Clock::time_point as_time(FirstRunWaits::Clock::rep count) {
  return FirstRunWaits::Clock::time_point(FirstRunWaits::Clock::duration(count));
}

}  // namespace

void FirstRunWaits::record(Clock::time_point started, Clock::time_point first_run) noexcept {
  if (first_run - started < long_wait) return;
  const auto at = first_run.time_since_epoch().count();
  // Of two threads recording at once, the second to exchange sees the first's time.
  const auto previous = last_long_wait_.exchange(at, std::memory_order_relaxed);
  // Waits of threads started together may be recorded out of order.
  if (previous != never && first_run - as_time(previous) < confirmed_within) {
    last_confirmed_.store(at, std::memory_order_relaxed);
  }
}

bool FirstRunWaits::recent(Clock::time_point now) const noexcept {
  const auto confirmed = last_confirmed_.load(std::memory_order_relaxed);
  // `never` is ruled out first: subtracting the clock's minimum would overflow.
  return confirmed != never && now - as_time(confirmed) < remembered;
}

FirstRunWaits& first_run_waits() {
  static FirstRunWaits waits;
  return waits;
}

}  // namespace tov
