#include "runner/reporting/json_format.hpp"

#include "runner/reporting/seconds_text.hpp"
#include "text/utf8.hpp"

namespace tov {
namespace {

std::string name_field(const SelectedCheck& check) {
  return "\"name\":" + json_string(check.descriptor->name);
}

}  // namespace

std::string json_string(std::string_view text) {
  constexpr char hex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char character : to_utf8_lossy(text)) {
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
  if (!event.runs) return {};
  return "{\"type\":\"test\",\"event\":\"started\"," + name_field(event.check) + "}\n";
}

std::string JsonFormat::on(const CheckFinished& event) {
  const CompletedCheck& completed = event.completed;
  std::string line = "{\"type\":\"test\"," + name_field(completed.check) + ",\"event\":";
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      line += "\"ok\"";
      break;
    case CheckOutcome::Kind::Failed:
      line += "\"failed\"";
      if (!completed.captured.empty()) line += ",\"stdout\":" + json_string(completed.captured);
      break;
    case CheckOutcome::Kind::Ignored:
      line += "\"ignored\"";
      if (const auto message = ignore_reason(completed)) {
        line += ",\"message\":" + json_string(*message);
      }
      break;
  }
  if (report_time_) line += ",\"exec_time\":" + seconds_text(completed.duration, 6);
  return line + "}\n";
}

std::string JsonFormat::on(const CheckRunningLong& event) {
  return "{\"type\":\"test\",\"event\":\"timeout\"," + name_field(event.check) + "}\n";
}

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

template std::unique_ptr<ReportFormat> make_format<JsonFormat>(const FormatOptions&);

}  // namespace tov
