#pragma once

#include <memory>
#include <string_view>

#include "runner/terminal/palette.hpp"

namespace tov {

class ReportFormat;

// A report format by the name --format takes.
struct OutputFormat {
  std::string_view name;

  bool operator==(const OutputFormat&) const = default;

  // The formats the usage text names.
  static const OutputFormat Pretty, Terse, Json, Junit;
};
inline constexpr OutputFormat OutputFormat::Pretty{"pretty"};
inline constexpr OutputFormat OutputFormat::Terse{"terse"};
inline constexpr OutputFormat OutputFormat::Json{"json"};
inline constexpr OutputFormat OutputFormat::Junit{"junit"};

// What a format may take from the run's settings.
struct FormatOptions {
  const Palette& palette;
  bool show_output;
  bool report_time;
  std::string_view program;  // names the run, as JUnit's suite does
};

// The format `Format` on standard output. Defined beside ReportFormat and
// instantiated by the file that writes `Format`, so that the table of
// formats names each one without depending on how reports are written.
template <typename Format>
std::unique_ptr<ReportFormat> make_format(const FormatOptions& options);

struct FormatDefinition {
  OutputFormat format;
  bool experimental;  // accepted only with --experimental
  std::unique_ptr<ReportFormat> (*make)(const FormatOptions&);
};

// The registered format of that name; null when there is none.
const FormatDefinition* find_report_format(std::string_view name);

}  // namespace tov
