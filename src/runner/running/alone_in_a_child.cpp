/*
 * Sorts checks with one predicate, asked in takes and again in start, so that both agree on which
 * are forked here and which the wrapped strategy runs.
 */
#include "runner/running/alone_in_a_child.hpp"

#include <utility>

#include "runner/running/check_in_child.hpp"
#include "runner/running/running_checks.hpp"

namespace tov {
namespace {

// An ignored check goes to the others even when it is expected to end its process.
bool in_a_child(const SelectedCheck& check) { return !check.ignore && ends_its_process(check); }

}  // namespace

AloneInAChild::AloneInAChild(const RunPlan& plan, std::unique_ptr<CheckStrategy> others)
    : capture_(plan.capture), time_limit_(plan.time_limit), others_(std::move(others)) {}

bool AloneInAChild::takes(const SelectedCheck& check, std::size_t in_flight) {
  if (in_a_child(check)) return in_flight == 0;
  return others_->takes(check, in_flight);
}

void AloneInAChild::start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) {
  if (!in_a_child(check)) return others_->start(check, index, progress);
  begins_now(check, index, progress);
  // Named in the exit guard and the termination notice as it runs.
  const RunningCheck running(check.descriptor->name);
  // Blocks until the child's run is over: the others were not handed this check, so its result is
  // recorded before start returns.
  progress.ended(index, run_check_in_child(check, capture_, time_limit_));
}

}  // namespace tov
