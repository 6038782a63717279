#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "runner/running/check_progress.hpp"
#include "runner/selection/selection.hpp"

namespace tov {

// A way of running checks, behind which the scheduler's one loop runs them
// all: a thread per check started by the runner (ThreadPerCheck) or by
// launchers (CheckLaunchers), reused workers (WorkerPool), a child process
// per check (ChildProcesses); and two that hand single checks on by rules of
// their own, wrapped around another: a child of its own for a check
// expected to end its process, once no other check runs, beside any of the
// first three (AloneInAChild), and a benchmark measured alone
// (MeasuredAlone). Each takes the selected checks in list order and tells
// `progress` as each begins and ends: at once, or while the scheduler
// waits. choose_check_strategy picks one per run: a new way is a class of
// its own and a line there.
class CheckStrategy {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~CheckStrategy() = default;

  // How many checks run at once: at 1 each is announced as it starts, and
  // none is warned of as running long.
  virtual std::size_t at_once() const = 0;
  // Whether `check` may be started now, with `in_flight` checks started
  // and not yet ended; asked before each start, in list order. One
  // selected as ignored only passes through.
  virtual bool takes(const SelectedCheck& check, std::size_t in_flight) = 0;
  // Starts `check`, the `index`-th selected.
  virtual void start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) = 0;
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
bool begins_now(const SelectedCheck& check, std::size_t index, CheckProgress& progress);

}  // namespace tov
