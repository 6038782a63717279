#pragma once

#include <cstddef>
#include <memory>

#include "runner/running/check_starter.hpp"
#include "runner/running/result_channel.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// The starter for this run, the one place that reads the plan's thread
// count, isolation and reuse_worker_threads to decide: a child process per
// check when the checks are isolated; reused workers when asked for;
// otherwise a thread per check, started by launchers when more checks than
// threads run at more than one thread at once, by the runner otherwise.
struct ChosenStarter {
  std::unique_ptr<CheckStarter> starter;
  // One check at a time: each is announced as it starts, and none is
  // warned of as running long.
  bool one_at_a_time;
  // The scheduler reports each start itself as it hands the check over
  // (one at a time, and when the runner starts each thread or process).
  bool scheduler_reports_starts;
  // Each check in a child process of its own.
  bool isolated = false;
};
ChosenStarter choose_check_starter(const RunPlan& plan, std::size_t selected,
                                   const std::shared_ptr<ResultChannel>& channel);

}  // namespace tov
