#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/reporting/output_file.hpp"
#include "runner/reporting/report_format.hpp"
#include "runner/results/event_sink.hpp"
#include "runner/settings/run_settings.hpp"
#include "runner/terminal/palette.hpp"

namespace tov {

// Hands each event to every destination's format and writes what it says:
// the log file first, when there is one, then standard output. Throws
// RunnerError when a destination cannot be written.
class Reporter final : public EventSink {
 public:
  void add(std::unique_ptr<ReportFormat> format, OutputFile file);

  // Closes the files opened for the report; throws RunnerError as a write does.
  void close();

  void hold() override { holding_ = true; }
  // Writes what was held; throws RunnerError as a write does.
  void release() override;

  // Any event ReportFormat takes, written the same way; the scheduler's
  // arrive through EventSink.
  template <typename Event>
  void report(const Event& event) {
    for (auto& destination : destinations_) {
      // Taken whole when nothing waits: a summary as large as the output it
      // shows is not copied.
      std::string text = destination.format->on(event);
      if (destination.pending.empty()) {
        destination.pending = std::move(text);
      } else {
        destination.pending += text;
      }
    }
    if (!holding_) write_pending();
  }
  void report(const CheckStarted& event) override { report_check(event); }
  void report(const CheckFinished& event) override { report_check(event); }
  void report(const CheckRunningLong& event) override { report<>(event); }

 private:
  struct Destination {
    std::unique_ptr<ReportFormat> format;
    OutputFile file;
    // Not yet written: held, or the event being reported. Kept with its
    // room between writes, so that a check's line needs no allocation.
    std::string pending;
  };

  template <typename Event>
  void report_check(const Event& event) {
    for (auto& destination : destinations_) destination.format->append(event, destination.pending);
    if (!holding_) write_pending();
  }
  void write_pending();

  std::vector<Destination> destinations_;
  bool holding_ = false;
};

// The chosen format on standard output, with the log file (created or
// emptied now) when one is asked for, and the JUnit document in
// `results_file` when one is named (holding the unfinished-run document
// until close()). `program` names the JUnit suite.
Reporter open_run_reporter(const RunSettings& settings, const Palette& palette,
                           std::string_view program,
                           const std::optional<std::string>& results_file);
// The same for a listing, whose errors read "io error when listing tests: ...".
Reporter open_listing_reporter(const RunSettings& settings);

}  // namespace tov
