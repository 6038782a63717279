#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/reporting/report_format.hpp"

namespace tov {

// One JUnit XML document after the run, as CI servers read it: a
// <testsuites> holding one <testsuite> named after the program, with a
// <testcase> per selected check (classname its module path, name its last
// segment), and the shuffle seed as a property when checks started shuffled.
// A run repeated holds a <testsuite> per repetition, its number a property,
// the document written after the last.
// A listing is written plain, one "<name>: test" line per check.
class JunitFormat final : public ReportFormat {
 public:
  using ReportFormat::on;

  explicit JunitFormat(std::string suite_name) : suite_name_(std::move(suite_name)) {}
  explicit JunitFormat(const FormatOptions& options) : JunitFormat(std::string(options.program)) {}

  std::string on(const RunStarted& event) override;
  std::string on(const CheckFinished& event) override;
  std::string on(const RunFinished& event) override;
  std::string on(const CheckListed& event) override;

 private:
  std::string suite_name_;
  std::optional<std::uint64_t> shuffle_seed_;  // kept so a shuffled run can be replayed
  std::optional<std::size_t> repetition_;
  std::vector<std::string> testcases_;  // in the order results arrived
  // The repetitions' suites written so far, and what they count together.
  std::string suites_;
  std::size_t tests_ = 0;
  std::size_t failures_ = 0;
  std::chrono::duration<double> elapsed_{0};
};

// The document a results file holds while its run is unfinished: one
// <testcase> in error, named after the run, which a CI server shows as such
// when the process ends before the real document replaces it.
std::string unfinished_run_document(std::string_view suite_name);

}  // namespace tov
