/*
 * Sorts each finished check into the tally's counters and lists, and derives the run's verdict
 * from them.
 */
#include "runner/results/run_tally.hpp"

#include <utility>

#include "check_failure/failure_report.hpp"

namespace tov {

void RunTally::record(CompletedCheck&& completed) {
  const CheckDescriptor* check = completed.check.descriptor;
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      ++passed;
      successes.push_back({check, std::move(completed.captured)});
      break;
    case CheckOutcome::Kind::Failed:
      ++failed;
      failures.push_back({check, std::move(completed.captured)});
      break;
    case CheckOutcome::Kind::Ignored: {
      ++ignored;
      // The reason may be a view into `completed`, so it is copied into a string the tally owns.
      const auto reason = ignore_reason(completed);
      ignored_checks.push_back(
          {check, reason ? std::make_optional(std::string(*reason)) : std::nullopt});
      break;
    }
    case CheckOutcome::Kind::Measured:
      ++measured;
      // Counted even without figures, so `benchmarks` can be shorter than `measured`.
      if (completed.measured) benchmarks.push_back({check, std::move(*completed.measured)});
      break;
  }
}

bool run_succeeded(const RunTally& tally) noexcept {
  // Reads the outside count afresh: with 2 before the run, a third turns a later answer to false.
  return tally.failed == 0 && failures_reported_outside_checks() == tally.outside_failures_before;
}

}  // namespace tov
