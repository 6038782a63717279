/*
 * Turns the run plan into one starter plus the flags that tell the caller how starts are reported.
 * The cases are tested in order, so isolation wins over reused workers, and the thread-per-check
 * starter at the end also serves when launchers found no resources to start.
 */
#include "runner/running/chosen_starter.hpp"

#include <cerrno>

#include "runner/running/check_launchers.hpp"
#include "runner/running/check_thread.hpp"
#include "runner/running/child_processes.hpp"
#include "runner/running/thread_per_check.hpp"
#include "runner/running/worker_pool.hpp"

namespace tov {

ChosenStarter choose_check_starter(const RunPlan& plan, std::size_t selected,
                                   const std::shared_ptr<ResultChannel>& channel) {
  const bool one_at_a_time = plan.thread_count == 1;
  if (plan.isolate_checks) {
    return {std::make_unique<ChildProcesses>(plan, channel), one_at_a_time, true, true};
  }
  if (plan.reuse_worker_threads) {
    return {std::make_unique<WorkerPool>(plan, selected, channel, one_at_a_time), one_at_a_time,
            one_at_a_time};
  }
  // With 8 threads, 9 selected checks try launchers, while 8 or fewer go straight to a thread per
  // check.
  if (!one_at_a_time && selected > plan.thread_count) {
    auto launchers = std::make_unique<CheckLaunchers>(plan, channel);
    const auto started = launchers->start(plan.thread_count);
    if (started) return {std::move(launchers), false, false};
    // None could start for want of resources: the runner starts each check.
    if (started.error().value() != EAGAIN) raise_start_failure(started.error());
  }
  return {std::make_unique<ThreadPerCheck>(plan, selected, channel, one_at_a_time), one_at_a_time, true};
}

}  // namespace tov
