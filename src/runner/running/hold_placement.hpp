#pragma once

#include <sched.h>

#include <chrono>
#include <cstddef>

namespace tov {

// Where a thread that holds its processor should hold next: on the processor
// where its last holds got the most done, and now and then on another, to
// learn whether that one has become the faster. The processors of one
// machine can differ in speed (performance and efficiency cores; virtual
// processors whose host is busy elsewhere), and which is faster can change
// while a run lasts: a thread that always held where it happened to run
// would keep a slow one for good. A try that finds no faster processor
// makes the next come later, up to one hold in `longest_between`, so that a
// processor kept busy by another program costs little to look at again.
class HoldPlacement {
 public:
  static constexpr int where_it_runs = -1;
  // How long a hold lasts: long enough that its system calls cost nothing
  // much, short enough to follow the OS's moves and a change of speed. A
  // try is shorter, as it may be on a slower processor; still long enough
  // for hundreds of checks.
  static constexpr std::chrono::nanoseconds hold_length = std::chrono::milliseconds(100);
  static constexpr std::chrono::nanoseconds try_length = std::chrono::milliseconds(20);
  // Holds on the best processor between tries of another, at first and
  // after a try that found a faster one.
  static constexpr unsigned shortest_between = 3;
  static constexpr unsigned longest_between = 15;

  // A hold on `processor` that lasted `held` while `done` checks started;
  // `allowed` are the processors the thread may run on.
  void record(int processor, std::size_t done, std::chrono::nanoseconds held,
              const cpu_set_t& allowed) noexcept;
  // The processor to hold on next.
  int next() const noexcept { return next_; }
  // Whether a hold begun on next() this long ago is over.
  bool over(std::chrono::nanoseconds held) const noexcept {
    return held >= (trying_ ? try_length : hold_length);
  }

 private:
  // The allowed processor after `tried` in turn, other than the best.
  int next_to_try(const cpu_set_t& allowed) const noexcept;

  int best_ = where_it_runs;
  double best_rate_ = 0;  // checks started per second on it, lately
  int tried_ = where_it_runs;  // the last processor tried, in turn
  bool trying_ = false;  // the next hold tries another processor
  unsigned since_try_ = 0;
  unsigned between_ = shortest_between;
  int next_ = where_it_runs;
};

}  // namespace tov
