#pragma once

#include "runner/reporting/report_format.hpp"
#include "runner/terminal/palette.hpp"

namespace tov {

// "test <name> ... <word>", one line per result. Run one at a time, a line's
// first part is written when its check starts.
class PrettyFormat final : public ReportFormat {
 public:
  using ReportFormat::on;

  // With `report_time`, a run check's result line ends with its duration.
  PrettyFormat(Palette palette, bool show_output, bool report_time = false)
      : palette_(std::move(palette)), show_output_(show_output), report_time_(report_time) {}
  explicit PrettyFormat(const FormatOptions& options)
      : PrettyFormat(options.palette, options.show_output, options.report_time) {}

  std::string on(const RunStarted& event) override;
  std::string on(const CheckStarted& event) override;
  std::string on(const CheckFinished& event) override;
  void append(const CheckStarted& event, std::string& text) override;
  void append(const CheckFinished& event, std::string& text) override;
  std::string on(const CheckRunningLong& event) override;
  std::string on(const RunFinished& event) override;
  std::string on(const CheckListed& event) override;
  std::string on(const ListingFinished& event) override;

 private:
  Palette palette_;
  bool show_output_;
  bool report_time_;
};

}  // namespace tov
