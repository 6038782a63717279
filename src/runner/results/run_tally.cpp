#include "runner/results/run_tally.hpp"

namespace tov {

void RunTally::record(const CompletedCheck& completed) {
  const CheckDescriptor* check = completed.check.descriptor;
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      ++passed;
      successes.push_back({check, completed.captured});
      break;
    case CheckOutcome::Kind::Failed:
      ++failed;
      failures.push_back({check, completed.captured});
      break;
    case CheckOutcome::Kind::Ignored:
      ++ignored;
      ignored_checks.push_back(check);
      break;
  }
}

}  // namespace tov
