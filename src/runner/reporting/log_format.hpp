#pragma once

#include "runner/reporting/report_format.hpp"

namespace tov {

// The log file: "<outcome> <name>" per result, "<kind> <name>" per listed check.
class LogFormat final : public ReportFormat {
 public:
  using ReportFormat::on;

  std::string on(const CheckFinished& event) override;
  std::string on(const CheckListed& event) override;
};

}  // namespace tov
