#include "runner/reporting/junit_format.hpp"

#include "process/utf8.hpp"
#include "runner/reporting/human_text.hpp"
#include "runner/reporting/seconds_text.hpp"

namespace tov {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Characters XML 1.0 allows: tab, line feed, carriage return and everything
// from the space up, except U+FFFE and U+FFFF.
bool allowed_in_xml(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character.front());
  if (character.size() == 1) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
  return character != "\xEF\xBF\xBE" && character != "\xEF\xBF\xBF";
}

std::string attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + xml_text(value, true) + "\"";
}

}  // namespace

std::string xml_text(std::string_view text, bool in_attribute) {
  const std::string valid = to_utf8_lossy(text);
  std::string escaped;
  for (std::string_view rest = valid; !rest.empty();) {
    const std::string_view character = rest.substr(0, utf8_character_length(rest.front()));
    rest.remove_prefix(character.size());
    if (!allowed_in_xml(character)) {
      escaped += replacement;
    } else if (character == "&") {
      escaped += "&amp;";
    } else if (character == "<") {
      escaped += "&lt;";
    } else if (character == ">") {
      escaped += "&gt;";
    } else if (character == "\"") {
      escaped += "&quot;";
    } else if (character == "\r" ||
               (in_attribute && (character == "\n" || character == "\t"))) {
      // As references: a parser would turn them into other white space.
      escaped += "&#" + std::to_string(static_cast<int>(character.front())) + ";";
    } else {
      escaped += character;
    }
  }
  return escaped;
}

std::string JunitFormat::on(const RunStarted& event) {
  shuffle_seed_ = event.shuffle_seed;
  return {};
}

std::string JunitFormat::on(const CheckFinished& event) {
  const CompletedCheck& completed = event.completed;
  const std::string_view full_name = completed.check.descriptor->name;
  const std::size_t separator = full_name.rfind("::");
  std::string testcase = "    <testcase";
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
      const std::string message =
          completed.outcome.text.empty() ? "check failed" : completed.outcome.text;
      testcase += ">\n      <failure" + attribute("message", message) + attribute("type", "failure") +
                  ">" + xml_text(completed.captured) + "</failure>\n    </testcase>\n";
      break;
    }
    case CheckOutcome::Kind::Ignored: {
      const auto& reason = completed.check.descriptor->ignore_message;
      testcase += ">\n      <skipped" + (reason ? attribute("message", *reason) : std::string()) +
                  "/>\n    </testcase>\n";
      break;
    }
  }
  testcases_.push_back(std::move(testcase));
  return {};
}

std::string JunitFormat::on(const RunFinished& event) {
  const RunTally& tally = event.tally;
  const std::string counts = attribute("tests", std::to_string(testcases_.size())) +
                             attribute("failures", std::to_string(tally.failed)) +
                             attribute("errors", "0");
  const std::string time = attribute("time", seconds_text(event.elapsed, 3));
  std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" +
                         attribute("name", suite_name_) + counts + time + ">\n  <testsuite" +
                         attribute("name", suite_name_) + counts +
                         attribute("skipped", std::to_string(tally.ignored)) + time + ">\n";
  if (shuffle_seed_) {
    document += "    <properties>\n      <property" + attribute("name", "shuffle_seed") +
                attribute("value", std::to_string(*shuffle_seed_)) + "/>\n    </properties>\n";
  }
  for (const std::string& testcase : testcases_) document += testcase;
  return document + "  </testsuite>\n</testsuites>\n";
}

std::string JunitFormat::on(const CheckListed& event) { return listed_line(event); }

}  // namespace tov
