/*
 * Writes run events as JSON by joining strings, one object and a line break per event. Names,
 * captured output and messages go through json_string, while numbers are written bare. The format
 * holds nothing but the report_time_ flag, so a line depends on its own event and not on those
 * before it. A finished check takes one of two paths: measured benchmarks go to bench_event, and
 * the other outcomes are written in the handler itself.
 */
#include "runner/reporting/json_format.hpp"

#include "runner/reporting/bench_text.hpp"
#include "runner/reporting/seconds_text.hpp"
#include "text/utf8.hpp"

namespace tov {
namespace {

// The field has no comma on either side; callers put in the ones they need.
std::string name_field(const SelectedCheck& check) {
  return "\"name\":" + json_string(check.descriptor->name);
}

// One event for a measured benchmark: its results' figures, and the first
// result's median and deviation where tools that read medians look.
std::string bench_event(const CompletedCheck& completed, bool report_time) {
  std::string line = "{\"type\":\"bench\"," + name_field(completed.check) + ",\"event\":\"measured\"";
  // An empty Measured takes the place of absent measurements, so the event is still written, with
  // "results":[] and no median. It must stay in scope as long as the reference below, which may be
  // bound to it.
  const detail::Measured none;
  const detail::Measured& measured = completed.measured ? *completed.measured : none;
  if (!measured.results.empty()) {
    const BenchResult& first = measured.results.front();
    // The deviation is half the interval's width, in the median's unit: 90 to 110 gives 10.
    line += ",\"median\":" + figure_number(first.median_ns) + ",\"deviation\":" +
            figure_number((first.interval_ns.high - first.interval_ns.low) / 2);
  }
  line += ",\"results\":[";
  for (std::size_t at = 0; at < measured.results.size(); ++at) {
    const BenchResult& result = measured.results[at];
    // This is null when the result has no baseline entry, and its object then has no baseline
    // keys.
    const detail::BaselineCheck* against = baseline_check_of(measured, result);
    line += at == 0 ? "{" : ",{";
    bool first_figure = true;
    for (const BenchFigure& figure : bench_figures(result, against)) {
      // Figure names are written unescaped, which holds because bench_figures uses fixed plain
      // words for them. Values marked as text are quoted and escaped; the rest go in as they are.
      line += (first_figure ? "\"" : ",\"") + figure.name +
              "\":" + (figure.text ? json_string(figure.value) : figure.value);
      first_figure = false;
    }
    line += "}";
  }
  line += "]";
  if (report_time) line += ",\"exec_time\":" + seconds_text(completed.duration, 6);
  return line + "}\n";
}

}  // namespace

std::string json_string(std::string_view text) {
  constexpr char hex[] = "0123456789abcdef";
  std::string quoted = "\"";
  // Invalid UTF-8 is replaced before escaping, so the bytes from 0x80 up that reach the loop
  // belong to whole characters and can be copied one by one.
  for (const char character : to_utf8_lossy(text)) {
    // Plain char may be signed. Without the cast, a byte from 0x80 up could be negative, pass the
    // test for control characters and index outside the digits.
    const auto byte = static_cast<unsigned char>(character);
    if (character == '"' || character == '\\') {
      quoted.append(1, '\\').append(1, character);
    } else if (byte < 0x20) {
      quoted.append("\\u00").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
    } else {
      quoted.append(1, character);
    }
  }
  return quoted.append("\"");
}

std::string JsonFormat::on(const RunStarted& event) {
  std::string line =
      "{\"type\":\"suite\",\"event\":\"started\",\"test_count\":" + std::to_string(event.selected);
  if (event.shuffle_seed) line += ",\"shuffle_seed\":" + std::to_string(*event.shuffle_seed);
  return line + "}\n";
}

std::string JsonFormat::on(const CheckStarted& event) {
  // A check that will not run gets no started line; the empty string adds nothing to the report.
  if (!event.runs) return {};
  // The type follows whether this run measures the check, so a benchmark run without measuring
  // starts as "test". A listing goes by is_benchmark() instead.
  const char* type = event.check.measure ? "bench" : "test";
  return std::string("{\"type\":\"") + type + "\",\"event\":\"started\"," +
         name_field(event.check) + "}\n";
}

std::string JsonFormat::on(const CheckFinished& event) {
  const CompletedCheck& completed = event.completed;
  // This has to come first, as the switch below has no text for a measured outcome and would leave
  // "event" without a value.
  if (completed.outcome.kind == CheckOutcome::Kind::Measured) {
    return bench_event(completed, report_time_);
  }
  std::string line = "{\"type\":\"test\"," + name_field(completed.check) + ",\"event\":";
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      line += "\"ok\"";
      break;
    case CheckOutcome::Kind::Failed:
      line += "\"failed\"";
      // Captured output is reported for a failed check only, and the key is left out when there is
      // none.
      if (!completed.captured.empty()) line += ",\"stdout\":" + json_string(completed.captured);
      break;
    case CheckOutcome::Kind::Ignored:
      line += "\"ignored\"";
      if (const auto message = ignore_reason(completed)) {
        line += ",\"message\":" + json_string(*message);
      }
      break;
    case CheckOutcome::Kind::Measured:
      break;  // its own event, above
  }
  if (report_time_) line += ",\"exec_time\":" + seconds_text(completed.duration, 6);
  return line + "}\n";
}

std::string JsonFormat::on(const CheckRunningLong& event) {
  // This is a notice and not a result: the type is "test" for benchmarks too, and the time in
  // event.after is not written.
  return "{\"type\":\"test\",\"event\":\"timeout\"," + name_field(event.check) + "}\n";
}

// The suite's exec_time is always written, while a check's depends on report_time_. The "left_out"
// key appears only when the tally holds that count.
std::string JsonFormat::on(const RunFinished& event) {
  const RunTally& tally = event.tally;
  return std::string("{\"type\":\"suite\",\"event\":") +
         (run_succeeded(tally) ? "\"ok\"" : "\"failed\"") +
         ",\"passed\":" + std::to_string(tally.passed) +
         ",\"failed\":" + std::to_string(tally.failed) +
         ",\"ignored\":" + std::to_string(tally.ignored) +
         ",\"measured\":" + std::to_string(tally.measured) +
         ",\"filtered_out\":" + std::to_string(tally.filtered_out) +
         (tally.left_out_by_stop ? ",\"left_out\":" + std::to_string(*tally.left_out_by_stop)
                                 : std::string()) +
         ",\"exec_time\":" + seconds_text(event.elapsed, 6) + "}\n";
}

std::string JsonFormat::on(const CheckListed& event) {
  return std::string("{\"type\":\"") + (event.check.descriptor->is_benchmark() ? "bench" : "test") +
         "\",\"event\":\"discovered\"," + name_field(event.check) + "}\n";
}

// Instantiates the factory in this file, so that other files can link to it without instantiating
// it themselves.
template std::unique_ptr<ReportFormat> make_format<JsonFormat>(const FormatOptions&);

}  // namespace tov
