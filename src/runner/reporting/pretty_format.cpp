#include "runner/reporting/pretty_format.hpp"

#include "runner/reporting/human_text.hpp"
#include "runner/reporting/seconds_text.hpp"
#include "text/counted.hpp"

namespace tov {
namespace {

// "test <name> ... ", with the check's marker before the dots unless it is
// ignored.
std::string announcement(const SelectedCheck& check) {
  const CheckDescriptor& descriptor = *check.descriptor;
  std::string_view mode;
  if (!check.ignore) {
    if (descriptor.should_fail.mode != ShouldFail::Mode::No) {
      mode = "should panic";
    } else if (descriptor.compile_fail) {
      mode = "compile fail";
    } else if (descriptor.build_only) {
      mode = "compile";
    }
  }
  const std::string marker = mode.empty() ? std::string() : " - " + std::string(mode);
  return "test " + std::string(descriptor.name) + marker + " ... ";
}

}  // namespace

std::string PrettyFormat::on(const RunStarted& event) { return run_start_text(event); }

std::string PrettyFormat::on(const CheckStarted& event) {
  return event.one_at_a_time ? announcement(event.check) : std::string();
}

std::string PrettyFormat::on(const CheckFinished& event) {
  const std::string start =
      event.one_at_a_time ? std::string() : announcement(event.completed.check);
  std::string line = start + result_word(event.completed, palette_);
  if (report_time_ && event.completed.outcome.kind != CheckOutcome::Kind::Ignored) {
    line += " <" + seconds_text(event.completed.duration, 3) + "s>";
  }
  return line + "\n";
}

std::string PrettyFormat::on(const CheckRunningLong& event) { return long_running_text(event); }

std::string PrettyFormat::on(const RunFinished& event) {
  return run_end_text(event, palette_, show_output_);
}

std::string PrettyFormat::on(const CheckListed& event) { return listed_line(event); }

std::string PrettyFormat::on(const ListingFinished& event) {
  const std::string separator = event.tests + event.benchmarks != 0 ? "\n" : "";
  return separator + counted(event.tests, "test") + ", " + counted(event.benchmarks, "benchmark") +
         "\n";
}

}  // namespace tov
