#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "runner/results/check_result.hpp"
#include "runner/running/result_channel.hpp"

namespace tov {

// A way of starting checks, behind which the scheduler's one loop runs them
// all. The scheduler hands the selected checks over in list order, at most
// window() of them not yet finished; the starter runs each (an ignored one
// only passes through, to keep the order) and sends its result to the
// channel. When the scheduler reports starts itself, a check starts as it is
// handed over; otherwise the starter notes CheckBegan as each really begins,
// in list order, and the scheduler reports the start then. Either way each
// check's time limits count from its real start.
//
// The ways: a thread per check started by the runner (ThreadPerCheck),
// threads per check started by launchers (CheckLaunchers), reused workers
// (WorkerPool), and a child process per check (ChildProcesses), which
// waits for its checks itself and can end one: the scheduler ends a check
// that passes its time limit where it warns of one running long
// (Scheduler::act_on_deadlines). choose_check_starter picks one per run.
class CheckStarter {
 public:
  virtual ~CheckStarter() = default;

  // How many checks may be handed over and not yet finished.
  virtual std::size_t window() const = 0;
  // Hands over `check`, the `index`-th selected, which runs unless
  // `runs` is false. Returns its result when that is known at once: it is
  // ignored and starts are the scheduler's to report, or it ran on the
  // calling thread for want of another.
  virtual std::optional<CompletedCheck> hand_over(const SelectedCheck& check, std::size_t index,
                                                  bool runs) = 0;
  // Before the scheduler waits for messages.
  virtual void before_waiting() {}
  // Waits until a check ends or `deadline` passes, and sends the results of
  // those that ended to the channel; false when the checks' own threads
  // send their results, and the scheduler waits on the channel itself.
  virtual bool wait_for_results(std::optional<std::chrono::steady_clock::time_point> deadline) {
    (void)deadline;
    return false;
  }
  // Whether end() can end a running check.
  virtual bool ends_checks() const { return false; }
  // Ends the running check at `index`, which ran out of time; its result
  // still comes as any other's.
  virtual void end(std::size_t index) { (void)index; }
  // The check at `index` sent its result; `before_blocking` writes what the
  // scheduler holds, before the starter waits for a thread.
  virtual void finished(std::size_t index, const std::function<void()>& before_blocking) {
    (void)index;
    (void)before_blocking;
  }
  // How long results are gathered before the scheduler takes them: waking
  // it for each would cost about what a short check does.
  virtual std::chrono::milliseconds gathering() const { return std::chrono::milliseconds(0); }
  // Once every check has its result: waits for the starter's threads.
  virtual void finish() = 0;
};

}  // namespace tov
