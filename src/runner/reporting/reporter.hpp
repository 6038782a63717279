#pragma once

#include <memory>
#include <vector>

#include "runner/reporting/output_file.hpp"
#include "runner/reporting/palette.hpp"
#include "runner/reporting/report_format.hpp"
#include "runner/settings/run_settings.hpp"

namespace tov {

// Hands each event to every destination's format and writes what it says:
// the log file first, when there is one, then standard output.
class Reporter {
 public:
  void add(std::unique_ptr<ReportFormat> format, OutputFile file);

  // Closes the files opened for the report; throws RunnerError as a write does.
  void close();

  template <typename Event>
  void report(const Event& event) {
    for (auto& destination : destinations_) {
      const std::string text = destination.format->on(event);
      if (!text.empty()) destination.file.write(text);
    }
  }

 private:
  struct Destination {
    std::unique_ptr<ReportFormat> format;
    OutputFile file;
  };
  std::vector<Destination> destinations_;
};

// The chosen format on standard output, with the log file (created or
// emptied now) when one is asked for. `program` names the JUnit suite.
Reporter open_run_reporter(const RunSettings& settings, const Palette& palette,
                           std::string_view program);
// The same for a listing, whose errors read "io error when listing tests: ...".
Reporter open_listing_reporter(const RunSettings& settings);

}  // namespace tov
