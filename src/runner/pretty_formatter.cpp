/*
 * Builds the pretty report's line for a check and picks the formatter for a run. The line has two
 * halves, the announcement and the result word; announce_at_start_ decides whether check_started
 * or check_result supplies the first, so the two never both print it.
 */
#include <memory>

#include "runner/report_formatter.hpp"
#include "runner/terse_formatter.hpp"

namespace tov {
namespace {

// "test <name> ... <word>", one line per result.
class PrettyFormatter final : public ReportFormatter {
 public:
  PrettyFormatter(Palette palette, bool show_output, bool announce_at_start)
      : ReportFormatter(std::move(palette), show_output), announce_at_start_(announce_at_start) {}

  std::string check_started(const SelectedCheck& check) override {
    return announce_at_start_ ? announcement(check) : std::string();
  }

  std::string check_result(const CompletedCheck& completed) override {
    // Without an early announcement the line is made in one piece, so checks that run side by side
    // cannot mix their results within a line.
    const std::string start = announce_at_start_ ? std::string() : announcement(completed.check);
    return start + result_word(completed) + "\n";
  }

 private:
  static std::string announcement(const SelectedCheck& check) {
    const CheckDescriptor& descriptor = *check.descriptor;
    std::string_view mode;
    // The first case that holds wins: a should-fail check `a` that is also build_only gives "test
    // a - should panic ... ". An ignored check gets no marker.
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

  bool announce_at_start_;
};

}  // namespace

std::unique_ptr<ReportFormatter> make_report_formatter(OutputFormat format, Palette palette,
                                                       bool show_output, bool announce_at_start) {
  if (format == OutputFormat::Terse) {
    return std::make_unique<TerseFormatter>(std::move(palette), show_output);
  }
  return std::make_unique<PrettyFormatter>(std::move(palette), show_output, announce_at_start);
}

}  // namespace tov
