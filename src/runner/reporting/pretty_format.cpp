/*
 * Builds one full line per check, in one or two pieces depending on whether checks run one at a
 * time. The `append` overloads hold the real work and write into the caller's buffer, while the
 * matching `on` overloads wrap them for callers wanting a string. Shared text helpers supply the
 * start, summary and listing texts.
 */
#include "runner/reporting/pretty_format.hpp"

#include "runner/reporting/human_text.hpp"
#include "runner/reporting/seconds_text.hpp"
#include "text/counted.hpp"

namespace tov {
namespace {

// Appends "test <name> ... ", with the check's marker before the dots unless
// it is ignored.
void append_announcement(std::string& line, const SelectedCheck& check) {
  const CheckDescriptor& descriptor = *check.descriptor;
  std::string_view mode;
  // The first match wins, so a check that should fail shows `should panic` even when it is also
  // compile-fail or build-only.
  if (!check.ignore) {
    if (descriptor.should_fail.mode != ShouldFail::Mode::No) {
      mode = "should panic";
    } else if (descriptor.compile_fail) {
      mode = "compile fail";
    } else if (descriptor.build_only) {
      mode = "compile";
    }
  }
  using namespace std::string_view_literals;
  line.append("test "sv).append(descriptor.name);
  if (!mode.empty()) line.append(" - "sv).append(mode);
  line.append(" ... "sv);
}

}  // namespace

std::string PrettyFormat::on(const RunStarted& event) { return run_start_text(event); }

std::string PrettyFormat::on(const CheckStarted& event) {
  std::string line;
  append(event, line);
  return line;
}

std::string PrettyFormat::on(const CheckFinished& event) {
  std::string line;
  append(event, line);
  return line;
}

void PrettyFormat::append(const CheckStarted& event, std::string& text) {
  // Start and result events must agree on `one_at_a_time`: exactly one of them writes the
  // announcement, otherwise it would be missing or doubled.
  if (event.one_at_a_time) append_announcement(text, event.check);
}

void PrettyFormat::append(const CheckFinished& event, std::string& text) {
  if (!event.one_at_a_time) append_announcement(text, event.completed.check);
  append_result_word(text, event.completed, palette_);
  // An ignored check gets no time even with times on; a run of 1234 ms ends in ` <1.234s>`.
  if (report_time_ && event.completed.outcome.kind != CheckOutcome::Kind::Ignored) {
    text.append(" <").append(seconds_text(event.completed.duration, 3)).append("s>");
  }
  text.push_back('\n');
}

std::string PrettyFormat::on(const CheckRunningLong& event) { return long_running_text(event); }

std::string PrettyFormat::on(const RunFinished& event) {
  return run_end_text(event, palette_, show_output_);
}

std::string PrettyFormat::on(const CheckListed& event) { return listed_line(event); }

std::string PrettyFormat::on(const ListingFinished& event) {
  // The newline sets the counts apart from the listed lines, so an empty listing goes without it.
  const std::string separator = event.tests + event.benchmarks != 0 ? "\n" : "";
  return separator + counted(event.tests, "test") + ", " + counted(event.benchmarks, "benchmark") +
         "\n";
}

template std::unique_ptr<ReportFormat> make_format<PrettyFormat>(const FormatOptions&);

}  // namespace tov
