#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "runner/check_outcome.hpp"
#include "runner/run_settings.hpp"
#include "runner/terminal_colours.hpp"

namespace tov {

// Turns run events into report text; the runner writes each piece as it comes.
class ReportFormatter {
 public:
  explicit ReportFormatter(Palette palette, bool show_output)
      : palette_(std::move(palette)), show_output_(show_output) {}
  virtual ~ReportFormatter() = default;

  std::string run_start(std::size_t selected);
  // Written when a check starts; only the pretty format run one at a time says anything.
  virtual std::string check_started(const SelectedCheck& check) = 0;
  virtual std::string check_result(const CompletedCheck& completed) = 0;
  std::string long_running(const SelectedCheck& check, std::chrono::seconds after) const;
  virtual std::string run_end(const RunState& state, std::chrono::duration<double> elapsed) const;

 protected:
  std::string result_word(const CompletedCheck& completed) const;
  const Palette& palette() const { return palette_; }
  std::size_t selected() const { return selected_; }

 private:
  std::size_t selected_ = 0;
  Palette palette_;
  bool show_output_;
};

// `announce_at_start`: checks run one at a time, so a result line's first part
// is written when its check starts.
std::unique_ptr<ReportFormatter> make_report_formatter(OutputFormat format, Palette palette,
                                                       bool show_output, bool announce_at_start);

// "<outcome> <name>", as the log file records a result.
std::string log_line(const CompletedCheck& completed);

}  // namespace tov
