#pragma once

#include <vector>

#include "runner/reporting/reporter.hpp"
#include "runner/reporting/run_tally.hpp"
#include "runner/selection/selection.hpp"
#include "runner/settings/run_plan.hpp"
#include "runner/settings/run_settings.hpp"

namespace tov {

// Runs the selected checks, each on a worker thread of its own, at most the
// plan's thread count at once, and reports each start, result and
// long-running warning as it happens, recording results in `tally` (whose
// selected count the caller has set). With
// `run_checks` off every check is reported ignored. Throws RunnerError when a
// report cannot be written; raises a check failure when a worker thread
// cannot be created for a reason other than lack of resources.
void schedule_checks(const std::vector<SelectedCheck>& selected, bool run_checks,
                     const RunPlan& plan, const RunnerTuning& tuning, Reporter& reporter,
                     RunTally& tally);

}  // namespace tov
