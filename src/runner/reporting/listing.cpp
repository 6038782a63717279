/*
 * Reports each selected check as a listing event, counting tests and benchmarks on the way, then
 * reports the totals and closes the reporter.
 */
#include "runner/reporting/listing.hpp"

#include "runner/reporting/reporter.hpp"
#include "runner/selection/selection.hpp"

namespace tov {

void list_checks(std::span<const CheckDescriptor* const> checks, const RunSettings& settings,
                 const std::optional<Shard>& shard) {
  Reporter reporter = open_listing_reporter(settings);
  ListingFinished counts{0, 0};
  for (const SelectedCheck& check : select_checks(checks, settings, shard)) {
    // The conditional yields the counter itself, so the increment changes one field of counts.
    ++(check.descriptor->is_benchmark() ? counts.benchmarks : counts.tests);
    reporter.report(CheckListed{check});
  }
  reporter.report(counts);
  reporter.close();
}

}  // namespace tov
