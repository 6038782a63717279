/*
 * Turns each start and end of a check into an event report, and each end into a tally record too,
 * while keeping the list of checks now running. Reports are held from construction on, until
 * write_reports lets them out and holds again or release lets them out for good.
 */
#include "runner/running/check_progress.hpp"

#include <algorithm>
#include <utility>

#include "runner/results/run_events.hpp"

namespace tov {

CheckProgress::CheckProgress(const std::vector<SelectedCheck>& selected, bool one_at_a_time,
                             EventSink& events, RunTally& tally)
    : selected_(selected),
      one_at_a_time_(one_at_a_time),
      events_(events),
      tally_(tally) {
  events_.hold();
}

void CheckProgress::began(std::size_t index, Clock::time_point at, bool runs) {
  ++told_;
  events_.report(CheckStarted{selected_[index], one_at_a_time_, runs});
  if (runs) running_.push_back({index, at});
}

// The tally takes the check's captured output once it is reported: a copy
// of a large one would be as large again.
void CheckProgress::ended(std::size_t index, CompletedCheck&& completed) {
  ++told_;
  ++results_;
  const auto running = std::find_if(running_.begin(), running_.end(),
                                    [&](const Running& each) { return each.index == index; });
  // An ignored check was never put on the list, so finding nothing here is normal.
  if (running != running_.end()) running_.erase(running);
  // Reported before record moves the result away; with reported() at 4, this one goes out as
  // number 5.
  events_.report(
      CheckFinished{completed, tally_.reported() + 1, tally_.selected, one_at_a_time_});
  tally_.record(std::move(completed));
}

void CheckProgress::write_reports() {
  events_.release();
  events_.hold();
}

void CheckProgress::release() { events_.release(); }

void CheckProgress::warn_running_long(const Running& check, std::chrono::seconds after) {
  events_.report(CheckRunningLong{selected_[check.index], after});
}

}  // namespace tov
