#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "process/adopted_processes.hpp"
#include "process/child_ends.hpp"
#include "process/child_process.hpp"
#include "process/stack_overflow.hpp"
#include "runner/running/check_in_child.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/running/check_strategy.hpp"
#include "runner/running/running_checks.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// Each check in a child process of its own, forked by the runner's thread,
// as many at once as the thread count: the runner stays the runner, and a
// check that crashes, exits or hangs fails alone. Everything a child writes
// to its standard output and error is its check's captured output (with
// capture off it is the runner's own output), and how the child ends is
// its check's result. The runner starts no thread of its own for them, so
// that each fork copies a process whose only thread is the runner's. It
// adopts what the checks leave behind (Adoption) and kills it at the run's
// end, and reads how each child ended whatever the program did to SIGCHLD.
// A check that runs past the time limit has its process killed.
class ChildProcesses final : public CheckStrategy {
 public:
  explicit ChildProcesses(const RunPlan& plan);
  // Children still running are killed with their groups, and reaped; then
  // whatever they left.
  ~ChildProcesses() override = default;

  std::size_t at_once() const override { return thread_count_; }
  bool takes(const SelectedCheck& check, std::size_t in_flight) override;
  void start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) override;
  void wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) override;
  std::optional<std::chrono::nanoseconds> time_limit() const override { return time_limit_; }
  void end(std::size_t index) override;
  // Waits for the children whose checks returned leaving helpers running.
  void close() override;

 private:
  // Waits as wait() does, telling `progress` of each result; none is left
  // to tell once every check has its result, and `progress` may be null.
  void watch(std::optional<Clock::time_point> deadline, CheckProgress* progress);

  void reap_adopted_ends() const;
  // The earliest time limit of a lingering child not yet ended, if any.
  std::optional<Clock::time_point> lingering_due() const;
  // Kills the lingering children past their time limits.
  void end_lingering_out_of_time();

  struct Child {
    Child(const SelectedCheck& selected, std::size_t at, bool capture, ChildReports& reports,
          LingeringChildren& lingering)
        : check(selected),
          index(at),
          setting(prepare_check_in_child(check)),
          process(start_check_in_child(check, setting, capture, reports, lingering)),
          running(check.descriptor->name) {}

    SelectedCheck check;
    std::size_t index;
    CheckSetting setting;  // the child's, made here
    ChildProcess process;
    RunningCheck running;  // named in the runner's exit guard and SIGTERM notice
    Clock::time_point began = Clock::now();
    // Its check returned, reported, while helpers it left go on.
    bool lingers = false;
    bool killed = false;  // for running out of time while it lingers
  };

  const std::size_t thread_count_;
  const bool capture_;
  const std::optional<std::chrono::nanoseconds> time_limit_;
  // On the runner's thread, and so on each child's copy of it: measuring
  // the main thread's stack reads /proc/self/maps, too dear for each child.
  const StackOverflowGuard guard_;
  const KeptChildEnds kept_ends_;
  const Adoption adoption_;  // outlives the children, whose leavings it ends
  ChildReports reports_;  // outlives the children that report on it
  LingeringChildren lingering_children_;
  std::list<Child> children_;  // a RunningCheck stays where it is made
  std::size_t ended_ = 0;  // checks ended so far
  std::size_t lingering_ = 0;  // children that linger now
  // Room to wait in, kept from one wait to the next.
  std::vector<ChildProcess*> watched_;
  std::vector<pollfd> fds_;
};

}  // namespace tov
