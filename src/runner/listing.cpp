/*
 * Lists the selected checks without running them. Each is written to standard output as name and
 * kind and, if a log file is set, to the log as kind and name; the two tallies gathered on the way
 * make up the summary that closes the pretty format.
 */
#include "runner/listing.hpp"

#include <optional>

#include "runner/counted.hpp"
#include "runner/output_file.hpp"
#include "runner/selection.hpp"

namespace tov {
namespace {

constexpr std::string_view listing_error = "io error when listing tests: ";

}  // namespace

void list_checks(std::span<const CheckDescriptor* const> checks, const RunSettings& settings) {
  OutputFile output = OutputFile::standard_output(std::string(listing_error));
  std::optional<OutputFile> log;
  if (settings.log_file) {
    log.emplace(OutputFile::create(*settings.log_file, std::string(listing_error)));
  }

  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  for (const SelectedCheck& check : select_checks(checks, settings)) {
    const bool benchmark = check.descriptor->entry.kind == CheckEntry::Kind::Benchmark;
    ++(benchmark ? benchmarks : tests);
    const std::string_view kind = benchmark ? "benchmark" : "test";
    const std::string name(check.descriptor->name);
    output.write(name + ": " + std::string(kind) + "\n");
    if (log) log->write(std::string(kind) + " " + name + "\n");
  }
  if (settings.format == OutputFormat::Pretty) {
    // The blank line divides the summary from the list, so it is left out when nothing was listed.
    const std::string separator = tests + benchmarks != 0 ? "\n" : "";
    output.write(separator + counted(tests, "test") + ", " + counted(benchmarks, "benchmark") +
                 "\n");
  }
}

}  // namespace tov
