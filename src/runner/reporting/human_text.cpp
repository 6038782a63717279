/*
 * Makes the plain text for a run's opening line, its notices, its result words and its closing
 * sections with the summary. Each function works from the event it is handed and keeps nothing
 * between calls. Captured output can be large, so run_end_text first adds up the room with
 * section_size and then lets append_section write into that one string. The two must change
 * together: text added to a section needs room in the estimate.
 */
#include "runner/reporting/human_text.hpp"

#include <algorithm>

#include "runner/reporting/bench_text.hpp"
#include "runner/reporting/seconds_text.hpp"
#include "text/counted.hpp"
#include "text/utf8.hpp"

namespace tov {
namespace {

// Room for what a section of `entries` holds beside their captured output.
constexpr std::size_t room_per_entry = 32;
constexpr std::size_t room_per_section = 64;

// Room for a section of `entries`: its captured output, shown, is made in
// place in room made once, so that the report of a large output is never
// copied in full nor moved as it grows.
std::size_t section_size(const std::vector<RunTally::Entry>& entries) noexcept {
  // This starts with room for the heading, which append_section writes twice.
  std::size_t size = room_per_section;
  for (const auto& [check, captured] : entries) {
    // The name counts twice, once over the captured block and once in the sorted list. The fixed
    // text around them is 24 bytes, within room_per_entry. The output is measured as it will be
    // written, since replacing invalid bytes can make it longer. An entry without output uses less
    // than is set aside.
    size += 2 * check->name.size() + room_per_entry + utf8_lossy_size(captured);
  }
  return size;
}

// "\n<kind>:\n", the captured blocks of entries that have one, then the
// sorted names, appended to `text`.
void append_section(std::string& text, std::string_view kind,
                    const std::vector<RunTally::Entry>& entries) {
  // The heading goes before the captured blocks and again before the names. It is written both
  // times even when no entry has output.
  const std::string heading = std::string("\n").append(kind).append(":\n");
  text += heading;
  const bool any_output = std::any_of(entries.begin(), entries.end(),
                                      [](const auto& entry) { return !entry.captured.empty(); });
  if (any_output) {
    text += "\n";
    for (const auto& [check, captured] : entries) {
      if (captured.empty()) continue;
      text.append("---- ").append(check->name).append(" stdout ----\n");
      append_utf8_lossy(text, captured);
      text += "\n";
    }
  }
  text += heading;
  // Sorting views leaves the entries as they are, so the captured blocks keep the tally's order
  // while the names below them are sorted.
  std::vector<std::string_view> names;
  for (const auto& entry : entries) names.push_back(entry.check->name);
  std::sort(names.begin(), names.end());
  for (const auto name : names) text.append("    ").append(name).append("\n");
}

}  // namespace

std::string run_start_text(const RunStarted& event) {
  std::string text = "\nrunning " + counted(event.selected, "test") + "\n";
  // The presence of a seed decides, so a seed of 0 is printed too.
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
      // The reason is painted together with the word, as one yellow piece.
      const auto message = ignore_reason(completed);
      palette.paint_onto(text, message ? "ignored, " + std::string(*message) : "ignored",
                         Colour::Yellow);
      return;
    }
    // Only "bench:" is coloured; the figures follow in plain text. A check without measurements
    // reads the same as one whose list of results is empty, for which measured_line also says
    // "nothing measured".
    case CheckOutcome::Kind::Measured:
      palette.paint_onto(text, "bench:", Colour::Green);
      text.append(" ").append(completed.measured ? measured_line(*completed.measured)
                                                 : std::string("nothing measured"));
      return;
  }
}

std::string run_end_text(const RunFinished& event, const Palette& palette, bool show_output) {
  const RunTally& tally = event.tally;
  std::string text;
  // These conditions repeat those of the two calls below. If they drift apart, room is set aside
  // for a section that is not written, or a section is written without room and the text moves as
  // it grows.
  text.reserve(room_per_section + (show_output ? section_size(tally.successes) : 0) +
               (tally.failed != 0 ? section_size(tally.failures) : 0));
  if (show_output) append_section(text, "successes", tally.successes);
  if (tally.failed != 0) append_section(text, "failures", tally.failures);
  text += "\ntest result: " +
          (run_succeeded(tally) ? palette.paint("ok", Colour::Green)
                             : palette.paint("FAILED", Colour::Red)) +
          ". " + std::to_string(tally.passed) + " passed; " + std::to_string(tally.failed) +
          " failed; " + std::to_string(tally.ignored) + " ignored; " +
          std::to_string(tally.measured) + " measured; " + std::to_string(tally.filtered_out) +
          " filtered out; finished in " + seconds_text(event.elapsed, 2) + "s\n\n";
  // The count is there only when a failure stopped the run, so its presence is what is tested.
  if (tally.left_out_by_stop) {
    text += "stopped at the first failure: " + counted(*tally.left_out_by_stop, "test") +
            " left out\n";
  }
  return text;
}

// The JUnit format lists its checks with this line too, so a change of wording shows there as
// well.
std::string listed_line(const CheckListed& event) {
  return std::string(event.check.descriptor->name) +
         (event.check.descriptor->is_benchmark() ? ": benchmark\n" : ": test\n");
}

}  // namespace tov
