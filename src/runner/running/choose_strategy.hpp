#pragma once

#include <cstddef>
#include <memory>

#include "runner/running/check_strategy.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// The way this run's `selected` checks run, the one place that reads the
// plan's thread count, isolation and reuse_worker_threads to decide: a
// child process per check when the checks are isolated; otherwise reused
// workers when asked for, or a thread per check, started by launchers when
// more checks than threads run at more than one thread at once and by the
// runner otherwise; in the runner's process, a check expected to end its
// process has a child of its own; a benchmark measured runs alone.
std::unique_ptr<CheckStrategy> choose_check_strategy(const RunPlan& plan, std::size_t selected);

}  // namespace tov
