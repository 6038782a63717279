#pragma once

#include "runner/report_formatter.hpp"

namespace tov {

// One character per passed or ignored check, wrapped with a progress marker;
// a line per failed check.
class TerseFormatter final : public ReportFormatter {
 public:
  TerseFormatter(Palette palette, bool show_output)
      : ReportFormatter(std::move(palette), show_output) {}

  std::string check_started(const SelectedCheck&) override { return {}; }
  std::string check_result(const CompletedCheck& completed) override;
  std::string run_end(const RunState& state, std::chrono::duration<double> elapsed) const override;

 private:
  static constexpr std::size_t progress_column = 87;

  std::string progress_marker();

  std::size_t done_ = 0;
  std::size_t column_ = 0;
  // The single check of a one-check run, when it was reported ignored.
  const CheckDescriptor* only_ignored_ = nullptr;
  std::size_t results_ = 0;
};

}  // namespace tov
