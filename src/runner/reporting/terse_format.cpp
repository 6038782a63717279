/*
 * Packs passed and ignored checks into rows of single characters, and gives failures and
 * measurements lines of their own. `column_` ties the results together: it counts the characters
 * on the open row, and `progress_marker` ends that row and sets it back to zero. Results therefore
 * have to arrive one after another, as each text depends on those before it.
 */
#include "runner/reporting/terse_format.hpp"

#include "runner/reporting/human_text.hpp"

namespace tov {

std::string TerseFormat::progress_marker(const CheckFinished& event, std::size_t done) {
  column_ = 0;
  return std::string(" ")
      .append(std::to_string(done))
      .append("/")
      .append(std::to_string(event.selected))
      .append("\n");
}

// A repetition's line of results starts afresh, as its run's own would.
std::string TerseFormat::on(const RunStarted& event) {
  column_ = 0;
  return run_start_text(event);
}

std::string TerseFormat::on(const CheckFinished& event) {
  const CompletedCheck& completed = event.completed;
  // An open row is closed first: three passes and then a failure among 10 checks give `... 3/10`,
  // then the failure's own line. At column 0 there is no row to close, so failures in succession
  // get no markers between them.
  if (completed.outcome.kind == CheckOutcome::Kind::Failed) {
    // The marker counts the results before this one.
    std::string text = column_ != 0 ? progress_marker(event, event.reported - 1) : std::string();
    return text + std::string(completed.check.descriptor->name) + " --- " +
           palette_.paint("FAILED", Colour::Red) + "\n";
  }
  if (completed.outcome.kind == CheckOutcome::Kind::Measured) {
    std::string text = column_ != 0 ? progress_marker(event, event.reported - 1) : std::string();
    text += std::string(completed.check.descriptor->name) + " --- ";
    append_result_word(text, completed, palette_);
    return text + "\n";
  }
  std::string text = completed.outcome.kind == CheckOutcome::Kind::Passed
                         ? palette_.paint(".", Colour::Green)
                         : palette_.paint("i", Colour::Yellow);
  // Counts characters, not results: after one failure on its own line, the next full row of 87
  // ends in `88/<selected>`.
  if (++column_ == progress_column) text += progress_marker(event, event.reported);
  return text;
}

std::string TerseFormat::on(const CheckRunningLong& event) { return long_running_text(event); }

std::string TerseFormat::on(const RunFinished& event) {
  std::string text = run_end_text(event, palette_, show_output_);
  // A run of one ignored check names its reason.
  const RunTally& tally = event.tally;
  // The summary is extended only when the single selected check was ignored with a reason; without
  // one nothing is added.
  if (tally.selected == 1 && tally.ignored_checks.size() == 1 &&
      tally.ignored_checks.front().reason) {
    const RunTally::Ignored& ignored = tally.ignored_checks.front();
    text += "test: " + std::string(ignored.check->name) +
            ", ignore_message: " + *ignored.reason + "\n\n";
  }
  return text;
}

std::string TerseFormat::on(const CheckListed& event) { return listed_line(event); }

template std::unique_ptr<ReportFormat> make_format<TerseFormat>(const FormatOptions&);

}  // namespace tov
