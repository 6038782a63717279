/*
 * Builds the strategy from the inside out: a child per check, or a way of running checks in the
 * runner's process wrapped in AloneInAChild; then, when benchmarks are measured, MeasuredAlone
 * around either. Each wrapper takes ownership of what it wraps.
 */
#include "runner/running/choose_strategy.hpp"

#include <cerrno>

#include "runner/running/alone_in_a_child.hpp"
#include "runner/running/check_launchers.hpp"
#include "runner/running/check_thread.hpp"
#include "runner/running/child_processes.hpp"
#include "runner/running/measured_alone.hpp"
#include "runner/running/thread_per_check.hpp"
#include "runner/running/worker_pool.hpp"

namespace tov {
namespace {

std::unique_ptr<CheckStrategy> in_the_runners_process(const RunPlan& plan, std::size_t selected) {
  if (plan.reuse_worker_threads) return std::make_unique<WorkerPool>(plan, selected);
  // With 4 threads, 5 checks get launchers but 4 do not, as each of those can have a thread at
  // once.
  if (plan.thread_count > 1 && selected > plan.thread_count) {
    auto launchers = std::make_unique<CheckLaunchers>(plan, selected);
    const auto started = launchers->start(plan.thread_count);
    // Success may mean fewer launchers than asked for; an error means that none runs.
    if (started) return launchers;
    // None could start for want of resources: the runner starts each check.
    if (started.error().value() != EAGAIN) raise_start_failure(started.error());
  }
  return std::make_unique<ThreadPerCheck>(plan, selected);
}

std::unique_ptr<CheckStrategy> ways_of_running_checks(const RunPlan& plan, std::size_t selected) {
  if (plan.isolate_checks) return std::make_unique<ChildProcesses>(plan);
  return std::make_unique<AloneInAChild>(plan, in_the_runners_process(plan, selected));
}

}  // namespace

std::unique_ptr<CheckStrategy> choose_check_strategy(const RunPlan& plan, std::size_t selected) {
  auto strategy = ways_of_running_checks(plan, selected);
  if (plan.measure_benchmarks) return std::make_unique<MeasuredAlone>(std::move(strategy));
  return strategy;
}

}  // namespace tov
