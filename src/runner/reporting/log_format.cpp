/*
 * Builds the log file's one-line texts, which reach the reporter through the base class's `append`
 * for results and through `on` for listed checks.
 */
#include "runner/reporting/log_format.hpp"

namespace tov {

std::string LogFormat::on(const CheckFinished& event) {
  const CompletedCheck& completed = event.completed;
  std::string outcome;
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      outcome = "ok";
      break;
    case CheckOutcome::Kind::Failed:
      // The reason stays on the outcome's side of the name: a failure with text `timed out` gives
      // `failed: timed out <name>`, one without text just `failed <name>`.
      outcome = completed.outcome.text.empty() ? "failed" : "failed: " + completed.outcome.text;
      break;
    case CheckOutcome::Kind::Ignored: {
      const auto message = ignore_reason(completed);
      outcome = message ? "ignored: " + std::string(*message) : "ignored";
      break;
    }
    case CheckOutcome::Kind::Measured:
      outcome = "measured";
      break;
  }
  return outcome + " " + std::string(completed.check.descriptor->name) + "\n";
}

std::string LogFormat::on(const CheckListed& event) {
  return (event.check.descriptor->is_benchmark() ? "benchmark " : "test ") +
         std::string(event.check.descriptor->name) + "\n";
}

}  // namespace tov
