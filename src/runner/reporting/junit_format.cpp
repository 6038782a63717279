/*
 * Collects results and writes them as one XML document at the end, since a suite's opening tag
 * carries counts known only then. For each repetition the calls must come as run started, checks
 * finished, run finished. The first stores the seed and repetition number, the second adds a
 * finished <testcase> to testcases_, and the third wraps those in a <testsuite>, adds it to
 * suites_ and updates the totals. These handlers return empty strings until the last repetition
 * ends, which returns the whole document.
 */
#include "runner/reporting/junit_format.hpp"

#include "runner/reporting/bench_text.hpp"
#include "runner/reporting/human_text.hpp"
#include "runner/reporting/seconds_text.hpp"
#include "text/xml_text.hpp"

namespace tov {
namespace {

// The leading space lets calls be chained straight after a tag's name. The value is escaped, but
// the name is written as given and must be a valid XML name.
std::string attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + xml_text(value, true) + "\"";
}

// A measured benchmark's figures, a property each; a benchmark of more than
// one result names each figure by its result's place ("2.median").
std::string bench_properties(const CompletedCheck& completed) {
  std::string properties;
  // The caller still writes the <properties> element around this, which is then empty.
  if (!completed.measured) return properties;
  const detail::Measured& measured = *completed.measured;
  for (std::size_t at = 0; at < measured.results.size(); ++at) {
    const BenchResult& result = measured.results[at];
    const detail::BaselineCheck* against = baseline_check_of(measured, result);
    // Places count from 1, so two results give "1.median" and "2.median", while a single result
    // gives plain "median". Without the prefix, property names would repeat within one test case.
    const std::string prefix = measured.results.size() > 1 ? std::to_string(at + 1) + "." : "";
    for (const BenchFigure& figure : bench_figures(result, against)) {
      properties += "        <property" + attribute("name", prefix + figure.name) +
                    attribute("value", figure.value) + "/>\n";
    }
  }
  return properties;
}

}  // namespace

std::string JunitFormat::on(const RunStarted& event) {
  // Both are replaced at each start, so the suite written at the next finish shows its own
  // repetition's values.
  shuffle_seed_ = event.shuffle_seed;
  repetition_ = event.repetition;
  return {};
}

std::string JunitFormat::on(const CheckFinished& event) {
  const CompletedCheck& completed = event.completed;
  const CheckDescriptor& check = *completed.check.descriptor;
  const std::string_view full_name = check.name;
  // A family's member is a test case of the family's class, named by its
  // row or type, which may hold "::" itself (`std::int8_t`).
  const std::size_t separator =
      check.family_name_length > 0 ? check.family_name_length : full_name.rfind("::");
  std::string testcase = "    <testcase";
  // Both ways of finding the separator give the index of a "::", hence the 2 skipped after it.
  // "math::adds" splits at 4 into class "math" and name "adds". A family "fits" with the member
  // "fits::std::int8_t" also splits at 4 and keeps "std::int8_t" whole, where the last "::" would
  // have cut it. A name without "::" gets no classname.
  if (separator != std::string_view::npos) {
    testcase += attribute("classname", full_name.substr(0, separator));
    testcase += attribute("name", full_name.substr(separator + 2));
  } else {
    testcase += attribute("name", full_name);
  }
  testcase += attribute("time", seconds_text(completed.duration, 3));
  switch (completed.outcome.kind) {
    case CheckOutcome::Kind::Passed:
      testcase += "/>\n";
      break;
    case CheckOutcome::Kind::Failed: {
      // The outcome's text becomes the message, with a general phrase when it is empty; the
      // captured output goes in the element's body.
      const std::string message =
          completed.outcome.text.empty() ? "check failed" : completed.outcome.text;
      testcase += ">\n      <failure" + attribute("message", message) + attribute("type", "failure") +
                  ">" + xml_text(completed.captured) + "</failure>\n    </testcase>\n";
      break;
    }
    case CheckOutcome::Kind::Ignored: {
      const auto reason = ignore_reason(completed);
      // Without a reason, the element is written with no message attribute.
      testcase += ">\n      <skipped" + (reason ? attribute("message", *reason) : std::string()) +
                  "/>\n    </testcase>\n";
      break;
    }
    case CheckOutcome::Kind::Measured:
      testcase += ">\n      <properties>\n" + bench_properties(completed) +
                  "      </properties>\n    </testcase>\n";
      break;
  }
  testcases_.push_back(std::move(testcase));
  return {};
}

std::string JunitFormat::on(const RunFinished& event) {
  const RunTally& tally = event.tally;
  // Counts the test cases before they are cleared below, ignored and measured ones included.
  tests_ += testcases_.size();
  failures_ += tally.failed;
  elapsed_ += event.elapsed;
  // These counts are this repetition's alone; the sums over repetitions go on the root element. A
  // failed check counts under failures, so errors is 0.
  suites_ += "  <testsuite" + attribute("name", suite_name_) +
             attribute("tests", std::to_string(testcases_.size())) +
             attribute("failures", std::to_string(tally.failed)) + attribute("errors", "0") +
             attribute("skipped", std::to_string(tally.ignored)) +
             attribute("time", seconds_text(event.elapsed, 3)) + ">\n";
  std::string properties;
  const auto add_property = [&properties](std::string_view name, std::uint64_t value) {
    properties += "      <property" + attribute("name", name) +
                  attribute("value", std::to_string(value)) + "/>\n";
  };
  if (repetition_) add_property("repetition", *repetition_);
  if (shuffle_seed_) add_property("shuffle_seed", *shuffle_seed_);
  // The element is written only when it has a property to hold, and it stands ahead of the test
  // cases.
  if (!properties.empty()) suites_ += "    <properties>\n" + properties + "    </properties>\n";
  for (const std::string& testcase : testcases_) suites_ += testcase;
  // Without this, the next repetition's suite would hold these cases again and tests_ would count
  // them twice.
  testcases_.clear();
  suites_ += "  </testsuite>\n";
  // Another repetition follows, so the suite waits in suites_. With two repetitions of 3 checks,
  // the first finish returns nothing and the second returns a root with tests="6" over two suites
  // of 3.
  if (event.repeated_after) return {};
  // The totals and suites_ are not reset here, so one object serves for one document.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" +
         attribute("name", suite_name_) + attribute("tests", std::to_string(tests_)) +
         attribute("failures", std::to_string(failures_)) + attribute("errors", "0") +
         attribute("time", seconds_text(elapsed_, 3)) + ">\n" + suites_ + "</testsuites>\n";
}

std::string JunitFormat::on(const CheckListed& event) { return listed_line(event); }

// Needs just the name and no JunitFormat object, so it can be made before there are results.
std::string unfinished_run_document(std::string_view suite_name) {
  // The root and its one suite share these counts, as both cover the same single test case. It
  // counts as an error and not a failure, because no check has failed.
  const std::string counts = attribute("tests", "1") + attribute("failures", "0") +
                             attribute("errors", "1");
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + attribute("name", suite_name) +
         counts + ">\n  <testsuite" + attribute("name", suite_name) + counts +
         ">\n    <testcase" + attribute("classname", suite_name) + attribute("name", "run") +
         ">\n      <error" +
         attribute("message", "the run did not finish: the process ended before its summary") +
         attribute("type", "unfinished") + "/>\n    </testcase>\n  </testsuite>\n</testsuites>\n";
}

// Makes the factory for this format available to the linker from this file; it builds the object
// through the constructor that takes FormatOptions.
template std::unique_ptr<ReportFormat> make_format<JunitFormat>(const FormatOptions&);

}  // namespace tov
