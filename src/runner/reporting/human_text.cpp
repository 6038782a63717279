/*
 * Turns run events into the plain-language pieces of a report: the opening line, the notice for a
 * slow check, the result word, the closing sections with their summary, and a listing line. The
 * functions keep no state, so whatever they print comes from the event, the palette and the flags
 * passed in. run_end_text works from the tally carried by the final event, whose entries point to
 * a check and hold its captured output.
 */
#include "runner/reporting/human_text.hpp"

#include <algorithm>

#include "runner/reporting/seconds_text.hpp"
#include "text/counted.hpp"
#include "text/utf8.hpp"

namespace tov {
namespace {

// "\n<kind>:\n", the captured blocks of entries that have one, then the
// sorted names.
std::string section(std::string_view kind, const std::vector<RunTally::Entry>& entries) {
  const std::string heading = std::string("\n").append(kind).append(":\n");
  std::string text = heading;
  // The blank line and the blocks appear only if some entry captured output; otherwise the two
  // headings follow each other directly.
  const bool any_output = std::any_of(entries.begin(), entries.end(),
                                      [](const auto& entry) { return !entry.captured.empty(); });
  if (any_output) {
    text += "\n";
    for (const auto& [check, captured] : entries) {
      if (captured.empty()) continue;
      text += "---- " + std::string(check->name) + " stdout ----\n" + to_utf8_lossy(captured) + "\n";
    }
  }
  text += heading;
  // Views are enough here: they refer to the names of the checks the entries point to, and sorting
  // them leaves the entries in their own order.
  std::vector<std::string_view> names;
  for (const auto& entry : entries) names.push_back(entry.check->name);
  std::sort(names.begin(), names.end());
  for (const auto name : names) text += "    " + std::string(name) + "\n";
  return text;
}

}  // namespace

std::string run_start_text(const RunStarted& event) {
  std::string text = "\nrunning " + counted(event.selected, "test") + "\n";
  if (event.shuffle_seed) text += "shuffle seed: " + std::to_string(*event.shuffle_seed) + "\n";
  return text;
}

std::string long_running_text(const CheckRunningLong& event) {
  return "test " + std::string(event.check.descriptor->name) + " has been running for over " +
         std::to_string(event.after.count()) + " seconds\n";
}

void append_result_word(std::string& text, const CompletedCheck& completed,
                        const Palette& palette) {
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      palette.paint_onto(text, "ok", Colour::Green);
      return;
    case CheckOutcome::Kind::Failed:
      palette.paint_onto(text, "FAILED", Colour::Red);
      return;
    case CheckOutcome::Kind::Ignored: {
      const auto message = ignore_reason(completed);
      // The reason is painted together with the word, so the colour covers all of "ignored,
      // <reason>".
      palette.paint_onto(text, message ? "ignored, " + std::string(*message) : "ignored",
                         Colour::Yellow);
      return;
    }
  }
}

std::string run_end_text(const RunFinished& event, const Palette& palette, bool show_output) {
  const RunTally& tally = event.tally;
  std::string text;
  if (show_output) text += section("successes", tally.successes);
  // The failures section depends on the failed count, while the word in the summary depends on
  // succeeded().
  if (tally.failed != 0) text += section("failures", tally.failures);
  text += "\ntest result: " +
          (tally.succeeded() ? palette.paint("ok", Colour::Green)
                             : palette.paint("FAILED", Colour::Red)) +
          ". " + std::to_string(tally.passed) + " passed; " + std::to_string(tally.failed) +
          " failed; " + std::to_string(tally.ignored) + " ignored; " +
          std::to_string(tally.measured) + " measured; " + std::to_string(tally.filtered_out) +
          " filtered out; finished in " + seconds_text(event.elapsed, 2) + "s\n\n";
  return text;
}

std::string listed_line(const CheckListed& event) {
  return std::string(event.check.descriptor->name) +
         (event.check.descriptor->is_benchmark() ? ": benchmark\n" : ": test\n");
}

}  // namespace tov
