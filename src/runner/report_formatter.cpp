/*
 * Builds the text of a test run's report as strings and leaves the writing to the caller.
 * RunState::record sorts each completed check by outcome into counters and into lists of names
 * with captured output, and run_end later turns that state into the sections and the summary line.
 * run_start keeps the selected count, which derived formatters read through selected(), so it has
 * to run before they use it. result_word gives the coloured word for a report, log_line a plain
 * one for the log.
 */
#include "runner/report_formatter.hpp"

#include <algorithm>
#include <cstdio>

#include "check_failure/utf8.hpp"
#include "runner/counted.hpp"

namespace tov {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// "\n<kind>:\n", the captured blocks of entries that have one, then the
// sorted names.
std::string section(std::string_view kind, const Entries& entries) {
  // The heading is used twice, above the captured blocks and again above the names, so it stands
  // twice in a row when no entry captured anything. With kind "failures" and the entries b
  // (captured x) and a (nothing), the text is the heading, a blank line, b's block, the heading
  // again, then a and b.
  const std::string heading = "\n" + std::string(kind) + ":\n";
  std::string text = heading;
  const bool any_output = std::any_of(entries.begin(), entries.end(),
                                      [](const auto& entry) { return !entry.second.empty(); });
  if (any_output) {
    text += "\n";
    for (const auto& [name, captured] : entries) {
      if (captured.empty()) continue;
      text += "---- " + name + " stdout ----\n" + to_utf8_lossy(captured) + "\n";
    }
  }
  text += heading;
  // Only this name list is sorted; the blocks above keep the order in which the entries were
  // recorded.
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  for (const auto& name : names) text += "    " + name + "\n";
  return text;
}

std::string ignore_suffix(const CompletedCheck& completed, std::string_view separator) {
  const auto& message = completed.check.descriptor->ignore_message;
  // Without a message the separator is dropped too, so the callers end up with a bare "ignored".
  return message ? std::string(separator) + std::string(*message) : std::string();
}

}  // namespace

void RunState::record(const CompletedCheck& completed) {
  const std::string name(completed.check.descriptor->name);
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      ++passed;
      successes.emplace_back(name, completed.captured);
      break;
    case CheckOutcome::Kind::Failed:
      ++failed;
      failures.emplace_back(name, completed.captured);
      break;
    case CheckOutcome::Kind::Ignored:
      // An ignored check is only counted: its name goes into no list, so no section of run_end
      // shows it.
      ++ignored;
      break;
  }
}

std::string ReportFormatter::run_start(std::size_t selected) {
  selected_ = selected;
  return "\nrunning " + counted(selected, "test") + "\n";
}

std::string ReportFormatter::long_running(const SelectedCheck& check,
                                          std::chrono::seconds after) const {
  return "test " + std::string(check.descriptor->name) + " has been running for over " +
         std::to_string(after.count()) + " seconds\n";
}

std::string ReportFormatter::run_end(const RunState& state,
                                     std::chrono::duration<double> elapsed) const {
  std::string text;
  if (show_output_) text += section("successes", state.successes);
  if (state.failed != 0) text += section("failures", state.failures);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", elapsed.count());
  text += "\ntest result: " +
          (state.succeeded() ? palette_.paint("ok", Colour::Green)
                             : palette_.paint("FAILED", Colour::Red)) +
          ". " + std::to_string(state.passed) + " passed; " + std::to_string(state.failed) +
          " failed; " + std::to_string(state.ignored) + " ignored; " +
          std::to_string(state.measured) + " measured; " + std::to_string(state.filtered_out) +
          " filtered out; finished in " + seconds + "s\n\n";
  return text;
}

std::string ReportFormatter::result_word(const CompletedCheck& completed) const {
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      return palette_.paint("ok", Colour::Green);
    case CheckOutcome::Kind::Failed:
      return palette_.paint("FAILED", Colour::Red);
    case CheckOutcome::Kind::Ignored:
      return palette_.paint("ignored" + ignore_suffix(completed, ", "), Colour::Yellow);
  }
  // Reached only when kind holds none of the three values above; the word is then empty.
  return {};
}

std::string log_line(const CompletedCheck& completed) {
  std::string outcome;
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      outcome = "ok";
      break;
    case CheckOutcome::Kind::Failed:
      outcome = completed.outcome.text.empty() ? "failed" : "failed: " + completed.outcome.text;
      break;
    case CheckOutcome::Kind::Ignored:
      outcome = "ignored" + ignore_suffix(completed, ": ");
      break;
  }
  return outcome + " " + std::string(completed.check.descriptor->name) + "\n";
}

}  // namespace tov
