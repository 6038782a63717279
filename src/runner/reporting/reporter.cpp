/*
 * Assembles the destinations of a run or a listing and moves their waiting text to the files. Each
 * destination pairs a format with a file and its own pending text; events fill that text, and it
 * is written out at once unless the reporter is holding. Destinations are served in the order they
 * were added.
 */
#include "runner/reporting/reporter.hpp"

#include "runner/reporting/junit_format.hpp"
#include "runner/reporting/log_format.hpp"

namespace tov {
namespace {

std::unique_ptr<ReportFormat> chosen_format(const RunSettings& settings, const Palette& palette,
                                            std::string_view program) {
  return find_report_format(settings.format.name)
      ->make({palette, settings.show_output, settings.report_time, program});
}

Reporter open_reporter(const RunSettings& settings, const Palette& palette,
                       std::string_view program, std::string_view output_error,
                       std::string_view log_error) {
  Reporter reporter;
  // Opened and added before standard output, so a log file that cannot be created throws before
  // any event is reported.
  if (settings.log_file) {
    reporter.add(std::make_unique<LogFormat>(), OutputFile::create(*settings.log_file, log_error));
  }
  reporter.add(chosen_format(settings, palette, program), OutputFile::standard_output(output_error));
  return reporter;
}

}  // namespace

void Reporter::add(std::unique_ptr<ReportFormat> format, OutputFile file) {
  destinations_.push_back({std::move(format), std::move(file), {}});
}

void Reporter::release() {
  // Cleared before writing, so a write that throws does not leave the reporter holding.
  holding_ = false;
  write_pending();
}

void Reporter::write_pending() {
  for (auto& destination : destinations_) {
    if (destination.pending.empty()) continue;
    destination.file.write(destination.pending);
    // Clearing comes after the write: when the write throws, this text stays pending and later
    // destinations are not reached.
    destination.pending.clear();
  }
}

// Writes no pending text itself, so held events must be released first.
void Reporter::close() {
  for (auto& destination : destinations_) destination.file.close();
}

Reporter open_run_reporter(const RunSettings& settings, const Palette& palette,
                           std::string_view program,
                           const std::optional<std::string>& results_file) {
  const std::string log_error =
      settings.log_file ? "cannot write the log file `" + *settings.log_file + "`: " : "";
  Reporter reporter = open_reporter(settings, palette, program, standard_output_error, log_error);
  // Added last, once the log file is open: a failure there leaves the results file untouched.
  if (results_file) {
    reporter.add(std::make_unique<JunitFormat>(std::string(program)),
                 OutputFile::written_whole(*results_file, unfinished_run_document(program),
                                           "cannot write the results file `" + *results_file +
                                               "`: "));
  }
  return reporter;
}

Reporter open_listing_reporter(const RunSettings& settings) {
  // A listing needs neither colours nor a program name, and both its destinations share one error
  // context.
  return open_reporter(settings, {}, {}, listing_error, listing_error);
}

}  // namespace tov
