#pragma once

#include "runner/reporting/report_format.hpp"

namespace tov {

// One JSON object per line for each event, for CI tools to read: the suite's
// start and end with its counters, each check's start and result, and
// long-running checks as timeouts; a listing gives one object per check.
class JsonFormat final : public ReportFormat {
 public:
  using ReportFormat::on;

  explicit JsonFormat(bool report_time) : report_time_(report_time) {}
  explicit JsonFormat(const FormatOptions& options) : JsonFormat(options.report_time) {}

  std::string on(const RunStarted& event) override;
  std::string on(const CheckStarted& event) override;
  std::string on(const CheckFinished& event) override;
  std::string on(const CheckRunningLong& event) override;
  std::string on(const RunFinished& event) override;
  std::string on(const CheckListed& event) override;

 private:
  bool report_time_;
};

// `text` as a JSON string, quotes included: invalid UTF-8 becomes U+FFFD,
// and quotes, backslashes and control characters are escaped.
std::string json_string(std::string_view text);

}  // namespace tov
