#pragma once

#include <sched.h>

#include <chrono>

namespace tov {

// While it lives, the thread that made it runs on one processor, the one it
// ran on then or another it asks for, so that the threads it starts begin
// there too: a new thread takes its creator's processors, and the OS places
// it among them. For a creator that waits for the threads it starts, whose
// processor is then free: a thread started beside it needs no other
// processor woken to run, nor to wake its creator as it ends. The
// processors the thread had are kept, for the threads it starts to take
// back as they first run, and for itself when the hold ends. Changing a
// thread's processors costs system calls that a thread per check cannot
// afford at each start, so the hold lasts across starts; how long is its
// maker's to say.
class ProcessorHold {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int where_it_runs = -1;

  // Holds the calling thread on `processor`, or where it runs when that is
  // not one of its processors; unless it may run on one processor only or
  // the OS refuses.
  explicit ProcessorHold(int processor = where_it_runs);
  // Gives the thread its processors back, unless they were changed by
  // someone else meanwhile: that change stands.
  ~ProcessorHold();
  ProcessorHold(const ProcessorHold&) = delete;
  ProcessorHold& operator=(const ProcessorHold&) = delete;

  bool held() const { return held_; }
  Clock::duration age(Clock::time_point now) const { return now - since_; }
  // The processors the held thread had, to be given back.
  const cpu_set_t& processors() const { return processors_; }

 private:
  cpu_set_t processors_{};
  cpu_set_t only_{};
  bool held_ = false;
  Clock::time_point since_ = Clock::now();
};

}  // namespace tov
