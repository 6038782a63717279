#pragma once

#include <atomic>
#include <chrono>

namespace tov {

// Whether new threads have lately waited long for their first run: the sign
// that the processors are busy with other programs. The OS queues a new
// thread on the processor it deems least loaded, and there the thread can
// wait out another program's whole time slice, milliseconds, while the
// thread that started it sleeps on its own processor, waiting for it. While
// such waits are recent, a thread's creator has it start on its own
// processor instead (see NamedThread).
class FirstRunWaits {
 public:
  using Clock = std::chrono::steady_clock;
  // A first run this long after the start is a long wait: on an idle
  // machine a new thread runs within tens of microseconds.
  static constexpr Clock::duration long_wait = std::chrono::milliseconds(1);
  // One long wait alone is no sign: an idle machine has one now and then,
  // when a process's first thread sets up what all its threads share, or a
  // virtual processor is slow to wake. Under load a second follows at once.
  static constexpr Clock::duration confirmed_within = std::chrono::milliseconds(100);
  // How long a confirmed long wait is remembered: after that, threads are
  // left to the OS again, which finds the idle processors once the load is
  // gone. Threads started beside their creator seldom wait long even under
  // load, so each lapse costs slow starts until the load is seen again: a
  // second between lapses keeps that cost small.
  static constexpr Clock::duration remembered = std::chrono::seconds(1);

  // Called from any thread as it first runs.
  void record(Clock::time_point started, Clock::time_point first_run) noexcept;
  bool recent(Clock::time_point now) const noexcept;

 private:
  static constexpr Clock::rep never = Clock::time_point::min().time_since_epoch().count();
  std::atomic<Clock::rep> last_long_wait_{never};
  std::atomic<Clock::rep> last_confirmed_{never};
};

// The one the threads of this process report to: the load is the machine's,
// whoever starts the threads.
FirstRunWaits& first_run_waits();

}  // namespace tov
