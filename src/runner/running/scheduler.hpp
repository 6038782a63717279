#pragma once

#include <vector>

#include "runner/results/event_sink.hpp"
#include "runner/results/run_tally.hpp"
#include "runner/selection/selection.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// Runs the selected checks in list order, at most the plan's thread count at
// once, the way the plan chooses (see CheckStrategy), and reports each
// start, result and long-running warning to `events` as it happens,
// recording results in `tally`; a check selected as ignored is reported so
// without running. When the plan stops at the first failure, no check
// starts once one has failed: those running finish and are reported, and
// the tally counts those left unstarted. Lets what `events` throws pass (a
// report that cannot be written); raises a check failure when a thread
// cannot be created for a reason other than lack of resources.
void schedule_checks(const std::vector<SelectedCheck>& selected, const RunPlan& plan,
                     EventSink& events, RunTally& tally);

}  // namespace tov
