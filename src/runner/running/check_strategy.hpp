#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "runner/results/check_result.hpp"
#include "runner/selection/selection.hpp"

namespace tov {

// What a way of running checks tells the scheduler, on the scheduler's
// thread, in list order of the starts: a check began, a check ended.
class CheckProgress {
 public:
  // The `index`-th selected check began at `at` (an ignored one, `runs`
  // false, only passes through). Its time limits count from here.
  virtual void began(std::size_t index, std::chrono::steady_clock::time_point at, bool runs) = 0;
  // Its result. An ignored check passed on without a start of its own is
  // announced first.
  virtual void ended(std::size_t index, CompletedCheck&& completed) = 0;
  // Writes what the reports hold: before a start the check's own output may
  // follow, and before the calling thread blocks for more than a moment.
  virtual void write_reports() = 0;

 protected:
  ~CheckProgress() = default;
};

// A way of running checks, behind which the scheduler's one loop runs them
// all: a thread per check started by the runner (ThreadPerCheck) or by
// launchers (CheckLaunchers), reused workers (WorkerPool), a child process
// per check (ChildProcesses), and a child of its own for a check expected to
// end its process beside any of the first three (AloneInAChild). Each takes
// the selected checks in list order and tells `progress` as each begins
// and ends: at once, or while the scheduler waits. choose_check_strategy
// picks one per run.
class CheckStrategy {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~CheckStrategy() = default;

  // How many checks run at once: at 1 each is announced as it starts, and
  // none is warned of as running long.
  virtual std::size_t at_once() const = 0;
  // Whether `check` may be started now, with `in_flight` checks started
  // and not yet ended; it runs unless `runs` is false.
  virtual bool takes(const SelectedCheck& check, bool runs, std::size_t in_flight) const = 0;
  // Starts `check`, the `index`-th selected.
  virtual void start(const SelectedCheck& check, std::size_t index, bool runs,
                     CheckProgress& progress) = 0;
  // Waits until a check began or ended, or `deadline` passes, and tells
  // `progress` what did.
  virtual void wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) = 0;
  // The time a check may run before end() ends it, if it keeps one: only a
  // check in a process of its own can be ended.
  virtual std::optional<std::chrono::nanoseconds> time_limit() const = 0;
  // Ends the running check at `index`, which ran out of time; its result
  // still comes as any other's.
  virtual void end(std::size_t index) = 0;
  // Once every check has its result: waits for what the strategy started.
  virtual void close() = 0;
};

// For a strategy that starts each check as it takes it: tells `progress`
// that the check begins now, and writes that out before the check's own
// output can follow; an ignored check is passed on at once. True when the
// check is to run.
bool begins_now(const SelectedCheck& check, std::size_t index, bool runs, CheckProgress& progress);

}  // namespace tov
