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
  if (!check.ignore) {
    if (descriptor.should_fail.mode != ShouldFail::Mode::No) {
      mode = "should panic";
    } else if (descriptor.compile_fail) {
      mode = "compile fail";
    } else if (descriptor.build_only) {
      mode = "compile";
    }
  }
  line.append("test ").append(descriptor.name);
  if (!mode.empty()) line.append(" - ").append(mode);
  line.append(" ... ");
}

// Room for a result line's fixed words, colours included, besides the name.
constexpr std::size_t result_line_room = 64;

}  // namespace

std::string PrettyFormat::on(const RunStarted& event) { return run_start_text(event); }

std::string PrettyFormat::on(const CheckStarted& event) {
  std::string line;
  if (event.one_at_a_time) append_announcement(line, event.check);
  return line;
}

// One allocation for the whole line, as this runs once per check.
std::string PrettyFormat::on(const CheckFinished& event) {
  std::string line;
  line.reserve(event.completed.check.descriptor->name.size() + result_line_room);
  if (!event.one_at_a_time) append_announcement(line, event.completed.check);
  line.append(result_word(event.completed, palette_));
  if (report_time_ && event.completed.outcome.kind != CheckOutcome::Kind::Ignored) {
    line.append(" <").append(seconds_text(event.completed.duration, 3)).append("s>");
  }
  line.push_back('\n');
  return line;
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
