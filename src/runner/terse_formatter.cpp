/*
 * Builds the compact report as strings: check_result returns the text for one finished check, and
 * run_end adds a closing note to the base class's text. done_ counts checks over the whole run,
 * while column_ counts only the characters on the current row and returns to 0 with each progress
 * marker.
 */
#include "runner/terse_formatter.hpp"

namespace tov {

std::string TerseFormatter::progress_marker() {
  column_ = 0;
  return " " + std::to_string(done_) + "/" + std::to_string(selected()) + "\n";
}

std::string TerseFormatter::check_result(const CompletedCheck& completed) {
  ++results_;
  only_ignored_ = nullptr;
  if (completed.outcome.kind == CheckOutcome::Kind::Failed) {
    // Closes a row in progress before this check is counted: a failure after 3 passes out of 10
    // prints " 3/10" first, then its own line.
    std::string text = column_ != 0 ? progress_marker() : std::string();
    ++done_;
    return text + std::string(completed.check.descriptor->name) + " --- " +
           palette().paint("FAILED", Colour::Red) + "\n";
  }
  std::string text;
  if (completed.outcome.kind == CheckOutcome::Kind::Passed) {
    text = palette().paint(".", Colour::Green);
  } else {
    text = palette().paint("i", Colour::Yellow);
    if (results_ == 1) only_ignored_ = completed.check.descriptor;
  }
  ++done_;
  // done_ already includes this check, so the first full row of an unbroken run ends in 87.
  if (++column_ == progress_column) text += progress_marker();
  return text;
}

std::string TerseFormatter::run_end(const RunState& state,
                                    std::chrono::duration<double> elapsed) const {
  std::string text = ReportFormatter::run_end(state, elapsed);
  if (selected() == 1 && only_ignored_ != nullptr && only_ignored_->ignore_message) {
    text += "test: " + std::string(only_ignored_->name) +
            ", ignore_message: " + std::string(*only_ignored_->ignore_message) + "\n\n";
  }
  return text;
}

}  // namespace tov
