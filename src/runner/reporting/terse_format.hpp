#pragma once

#include <cstddef>

#include "runner/reporting/report_format.hpp"
#include "runner/terminal/palette.hpp"

namespace tov {

// One character per passed or ignored check, wrapped with a progress marker;
// a line per failed check. A listing has no count line.
class TerseFormat final : public ReportFormat {
 public:
  using ReportFormat::on;

  TerseFormat(Palette palette, bool show_output)
      : palette_(std::move(palette)), show_output_(show_output) {}
  explicit TerseFormat(const FormatOptions& options)
      : TerseFormat(options.palette, options.show_output) {}

  std::string on(const RunStarted& event) override;
  std::string on(const CheckFinished& event) override;
  std::string on(const CheckRunningLong& event) override;
  std::string on(const RunFinished& event) override;
  std::string on(const CheckListed& event) override;

 private:
  static constexpr std::size_t progress_column = 87;

  std::string progress_marker(const CheckFinished& event, std::size_t done);

  Palette palette_;
  bool show_output_;
  std::size_t column_ = 0;  // where the next result character goes
};

}  // namespace tov
