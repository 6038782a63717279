/*
 * Rates processors by checks started per second, and changes the best one only when a try beats
 * its latest rate.
 */
#include "runner/running/hold_placement.hpp"

#include <algorithm>

namespace tov {

void HoldPlacement::record(int processor, std::size_t done, std::chrono::nanoseconds held,
                           const cpu_set_t& allowed) noexcept {
  if (processor < 0 || held.count() <= 0) return;
  const double rate = static_cast<double>(done) / std::chrono::duration<double>(held).count();
  if (trying_ && processor != best_) {
    trying_ = false;
    if (rate > best_rate_) {
      best_ = processor;
      best_rate_ = rate;
      between_ = shortest_between;
    } else {
      // Failed tries space out from 3 holds to 7, then to 15, where the gap stays.
      between_ = std::min(between_ * 2 + 1, longest_between);
    }
  } else {
    // The first hold lands here too, and its processor becomes the best unopposed. The rate is
    // overwritten even when lower, so that a try is compared with recent speed.
    trying_ = false;
    best_ = processor;
    best_rate_ = rate;
    ++since_try_;
  }
  next_ = best_;
  if (since_try_ < between_) return;
  if (const int other = next_to_try(allowed); other != where_it_runs) {
    next_ = tried_ = other;
    trying_ = true;
    since_try_ = 0;
  }
}

int HoldPlacement::next_to_try(const cpu_set_t& allowed) const noexcept {
  // The last step comes back to the starting processor, so with only two allowed the one tried
  // before is tried again.
  for (int step = 1; step <= CPU_SETSIZE; ++step) {
    const int candidate = ((tried_ != where_it_runs ? tried_ : best_) + step) % CPU_SETSIZE;
    if (candidate != best_ && CPU_ISSET(candidate, &allowed)) return candidate;
  }
  return where_it_runs;
}

}  // namespace tov
