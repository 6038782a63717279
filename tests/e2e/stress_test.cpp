// A thousand checks at 1, 2 and 64 threads, pretty and terse, captured and
// not, on a thread per check and on reused workers: every check is reported
// once, the counters add up, each captured block holds only its own check's
// lines, and failure reports arrive whole; one at a time, both ways of
// running print the same bytes.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/programs.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t check_count = 1000;
constexpr std::size_t name_length = 18;  // "stress::check_0000"

std::string name_of(std::size_t index) {
  std::string digits = std::to_string(index);
  return "stress::check_" + std::string(4 - digits.size(), '0') + digits;
}

enum class Outcome { Passed, Failed, Ignored };

Outcome expected_outcome(std::size_t index) {
  switch (index % 5) {
    case 1:
    case 4:
      return Outcome::Failed;
    case 2:
      return Outcome::Ignored;
    default:
      return Outcome::Passed;
  }
}

// Removes every line a check printed ("<name><marker><n>\n"), wherever it
// landed, and counts them by check.
std::string without_printed_lines(const std::string& text, const std::string& marker,
                                  std::map<std::string, int>& printed) {
  std::string rest;
  std::size_t done = 0;
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    const std::size_t start = at - name_length;
    const std::size_t end = text.find('\n', at);
    ++printed[text.substr(start, name_length)];
    rest.append(text, done, start - done);
    done = at = end + 1;
  }
  return rest.append(text, done);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

void expect_each_result_once(const std::string& out, bool terse) {
  std::map<std::string, int> results;
  for (const std::string& line : lines_of(out)) {
    if (terse) {
      if (line.ends_with(" --- FAILED")) ++results[line.substr(line.size() - 11 - name_length, name_length)];
    } else if (line.starts_with("test stress::check_")) {
      const std::string name = line.substr(5, name_length);
      const std::string word = line.substr(line.find(" ... ") + 5);
      const auto index = static_cast<std::size_t>(std::stoul(name.substr(14)));
      const Outcome outcome = word == "ok" ? Outcome::Passed
                              : word == "FAILED" ? Outcome::Failed
                                                 : Outcome::Ignored;
      EXPECT_EQ(outcome, expected_outcome(index)) << line;
      ++results[name];
    }
  }
  for (std::size_t index = 0; index < check_count; ++index) {
    if (terse && expected_outcome(index) != Outcome::Failed) continue;
    EXPECT_EQ(results[name_of(index)], 1) << name_of(index);
  }
  if (terse) {
    const std::size_t start = out.find("running 1000 tests\n") + 19;
    const std::string body = out.substr(start, out.find("\nfailures:") - start);
    EXPECT_EQ(std::count(body.begin(), body.end(), 'i'), 200);
    EXPECT_EQ(std::count(body.begin(), body.end(), '.'), 400);
  }
}

// Each "---- <name> stdout ----" block names no other check.
void expect_blocks_hold_their_own_lines(const std::string& out) {
  std::size_t blocks = 0;
  std::string current;
  for (const std::string& line : lines_of(out.substr(0, out.rfind("\nfailures:\n")))) {
    if (line.starts_with("---- stress::check_")) {
      current = line.substr(5, name_length);
      ++blocks;
      continue;
    }
    if (current.empty()) continue;
    for (std::size_t at = line.find("stress::check_"); at != std::string::npos;
         at = line.find("stress::check_", at + 1)) {
      EXPECT_EQ(line.substr(at, name_length), current) << line;
    }
  }
  EXPECT_EQ(blocks, 400u);
}

// Standard error holds only whole reports, one per failed check.
void expect_whole_reports(std::string err) {
  const std::string note =
      "note: run with `TOV_BACKTRACE=1` environment variable to display a stack trace\n";
  const std::size_t first_note = err.find(note);
  ASSERT_NE(first_note, std::string::npos);
  err.erase(first_note, note.size());
  std::size_t reports = 0;
  for (std::size_t at = 0; at < err.size(); ++reports) {
    ASSERT_EQ(err.compare(at, 9, "\nthread '"), 0) << err.substr(at, 200);
    const std::string name = err.substr(at + 9, name_length);
    const std::size_t message = err.find(":\nfailure of ", at);
    ASSERT_NE(message, std::string::npos);
    const std::string expected_message = ":\nfailure of " + name + "\n";
    ASSERT_EQ(err.compare(message, expected_message.size(), expected_message), 0)
        << err.substr(at, 200);
    at = message + expected_message.size();
  }
  EXPECT_EQ(reports, 400u);
}

ChildResult run_stress(const std::vector<std::string>& arguments, bool reuse_workers) {
  std::map<std::string, std::string> environment;
  if (reuse_workers) environment["STRESS_REUSE_WORKERS"] = "1";
  return run_child(stress_fixture,
                   {.arguments = arguments, .environment = environment, .kill_after = 120s});
}

TEST(Stress, AThousandChecksAreEachReportedOnceWhateverTheThreadsFormatAndCapture) {
  for (const bool reuse_workers : {false, true}) {
    for (const std::string threads : {"1", "2", "64"}) {
      for (const bool terse : {false, true}) {
        for (const bool capture : {true, false}) {
          std::vector<std::string> arguments{"--test-threads", threads};
          if (terse) arguments.push_back("-q");
          if (!capture) arguments.push_back("--no-capture");
          SCOPED_TRACE(::testing::PrintToString(arguments) +
                       (reuse_workers ? " on reused workers" : ""));
          const ChildResult result = run_stress(arguments, reuse_workers);
          ASSERT_EQ(result.exit_status, failure_status) << result.err.substr(0, 500);
          std::map<std::string, int> printed_out;
          std::map<std::string, int> printed_err;
          const std::string out =
              without_printed_lines(normalised(result.out), " helper line ", printed_out);
          const std::string err =
              without_printed_lines(normalised(result.err), " line ", printed_err);
          EXPECT_NE(out.find("\nrunning 1000 tests\n"), std::string::npos);
          EXPECT_NE(out.find(summary("FAILED", "400 passed; 400 failed; 200 ignored; 0 measured; "
                                               "0 filtered out")),
                    std::string::npos)
              << out.substr(out.size() > 300 ? out.size() - 300 : 0);
          expect_each_result_once(out, terse);
          if (capture) {
            EXPECT_EQ(result.err, "");
            expect_blocks_hold_their_own_lines(out);
          } else {
            expect_whole_reports(err);
          }
          // Captured, only the failed checks' lines are shown; otherwise all.
          const int printing = capture ? 200 : 400;
          EXPECT_EQ(static_cast<int>(printed_out.size()), printing);
          EXPECT_EQ(static_cast<int>(printed_err.size()), capture ? 0 : printing);
          for (const auto& [name, count] : printed_out) EXPECT_EQ(count, 3) << name;
          for (const auto& [name, count] : printed_err) EXPECT_EQ(count, 3) << name;
        }
      }
    }
  }
}

// A stack no system can map leaves no room for a launcher or a check's
// thread: every check runs on the runner's own thread, and each is still
// reported once.
TEST(Stress, WithNoRoomForAnyThreadEveryCheckRunsOnTheRunnersThread) {
  const ChildResult result = run_child(
      stress_fixture, {.arguments = {"--test-threads", "2", "-q"},
                       .environment = {{"TOV_MIN_STACK", "18446744073709551615"}},
                       .kill_after = 120s});
  ASSERT_EQ(result.exit_status, failure_status) << result.err.substr(0, 500);
  const std::string out = normalised(result.out);
  EXPECT_NE(out.find(summary("FAILED", "400 passed; 400 failed; 200 ignored; 0 measured; "
                                       "0 filtered out")),
            std::string::npos)
      << out.substr(out.size() > 300 ? out.size() - 300 : 0);
  expect_each_result_once(out, true);
}

// With more checks than threads, each start is reported once and before the
// check's result; an ignored check, which starts nothing, has its result
// alone.
TEST(Stress, EachCheckIsReportedStartedOnceAndBeforeItsResult) {
  for (const bool reuse_workers : {false, true}) {
    for (const std::string threads : {"2", "64"}) {
      SCOPED_TRACE("--test-threads " + threads + (reuse_workers ? " on reused workers" : ""));
      std::map<std::string, std::string> environment{{"TOV_EXPERIMENTAL", "1"}};
      if (reuse_workers) environment["STRESS_REUSE_WORKERS"] = "1";
      const ChildResult result = run_child(
          stress_fixture,
          {.arguments = {"--experimental", "--format", "json", "--test-threads", threads},
           .environment = environment,
           .kill_after = 120s});
      ASSERT_EQ(result.exit_status, failure_status) << result.err.substr(0, 500);
      std::map<std::string, std::vector<std::string>> events_of;
      std::istringstream lines(result.out);
      for (std::string line; std::getline(lines, line);) {
        const auto event = nlohmann::json::parse(line);
        if (event["type"] == "test") events_of[event["name"]].push_back(event["event"]);
      }
      ASSERT_EQ(events_of.size(), check_count);
      for (std::size_t index = 0; index < check_count; ++index) {
        const auto expected = expected_outcome(index) == Outcome::Passed
                                  ? std::vector<std::string>{"started", "ok"}
                              : expected_outcome(index) == Outcome::Failed
                                  ? std::vector<std::string>{"started", "failed"}
                                  : std::vector<std::string>{"ignored"};
        EXPECT_EQ(events_of[name_of(index)], expected) << name_of(index);
      }
    }
  }
}

// One check at a time the report's order is fixed, so reused workers must
// print it byte for byte as threads of their own do: results, captured
// blocks, failure reports naming each check's thread. Only the order of a
// check's own lines against its helper thread's varies, so those lines are
// compared as counts per check.
TEST(Stress, ReusedWorkersPrintWhatAThreadPerCheckPrints) {
  struct Report {
    std::string out, err;
    std::map<std::string, int> helper_lines, own_lines;
  };
  const auto report_of = [](const ChildResult& result) {
    Report report;
    for (auto [text, into] : {std::pair{&result.out, &report.out}, {&result.err, &report.err}}) {
      *into = without_printed_lines(normalised(*text), " helper line ", report.helper_lines);
      *into = without_printed_lines(*into, " line ", report.own_lines);
    }
    return report;
  };
  for (const bool terse : {false, true}) {
    for (const bool capture : {true, false}) {
      std::vector<std::string> arguments{"--test-threads", "1"};
      if (terse) arguments.push_back("-q");
      if (!capture) arguments.push_back("--no-capture");
      SCOPED_TRACE(::testing::PrintToString(arguments));
      const ChildResult own_threads = run_stress(arguments, false);
      const ChildResult reused = run_stress(arguments, true);
      EXPECT_EQ(reused.exit_status, own_threads.exit_status);
      const Report expected = report_of(own_threads);
      const Report actual = report_of(reused);
      EXPECT_EQ(actual.out, expected.out);
      EXPECT_EQ(actual.err, expected.err);
      EXPECT_EQ(actual.helper_lines, expected.helper_lines);
      EXPECT_EQ(actual.own_lines, expected.own_lines);
      EXPECT_EQ(expected.helper_lines.size(), capture ? 200u : 400u);
    }
  }
}

}  // namespace
}  // namespace tov::testing
