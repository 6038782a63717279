// The experimental machine-readable reports for CI: the JSON event stream,
// the JUnit document, per-check times and shuffled order.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/programs.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using nlohmann::json;

// Handed to run_fixture and to the JUnit runs, each time together with the --experimental
// argument.
const std::map<std::string, std::string> experimental{{"TOV_EXPERIMENTAL", "1"}};

// Takes the arguments by value, so the flag goes into a private copy and a caller can extend its
// own vector and run again, as the agreement test does for its second run.
ChildResult run_fixture(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--experimental");
  return run_child(fixture, {.arguments = std::move(arguments), .environment = experimental});
}

// One event per line is part of what is tested: an object spread over several lines, or a blank
// line, reaches the parser as incomplete text and throws, which fails the calling test. The
// newline that ends the last event adds no empty line, because getline stops there.
std::vector<json> json_lines(const std::string& out) {
  std::vector<json> events;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    events.push_back(json::parse(line));  // throws on anything but one whole object
    // The parser also accepts a bare number, string or array, so being an object needs its own
    // check. It does not stop the loop, and callers still get the later events.
    EXPECT_TRUE(events.back().is_object()) << line;
  }
  return events;
}

// The captured blocks of a pretty report's failure section, by check.
std::map<std::string, std::string> failure_blocks(const std::string& report) {
  std::map<std::string, std::string> blocks;
  const std::string marker = "\n---- ";
  for (std::size_t at = report.find(marker); at != std::string::npos;) {
    // The header reads "---- <name> stdout ----", so the name is what lies between the marker and
    // this suffix.
    const std::size_t name_end = report.find(" stdout ----\n", at);
    const std::string name = report.substr(at + marker.size(), name_end - at - marker.size());
    // 13 is the length of " stdout ----\n", which puts the start on the first byte of the captured
    // text.
    const std::size_t start = name_end + 13;
    const std::size_t next = report.find(marker, start);
    // A block ends at the next header or, for the last one, at the list of failed names. Searching
    // from the start of the block passes over the earlier "failures:" heading. The newline before
    // either ending is a separator and is left out, while the text's own last newline stays:
    // "x\n\n\nfailures:" gives "x\n".
    const std::size_t end = next != std::string::npos ? next : report.find("\n\nfailures:", start);
    blocks[name] = report.substr(start, end - start);
    at = next;
  }
  return blocks;
}

// Runs each selection twice, pretty and then JSON, and uses the pretty report as the reference for
// names, outcomes, captured output and totals. The first selection forces ignored checks to run;
// the second leaves them ignored, so both kinds of event are covered.
TEST(JsonFormat, EveryLineParsesAndTheEventsAgreeWithThePrettyReport) {
  struct Selection {
    std::vector<std::string> arguments;
    // Counts every selected check, ignored ones included, since that is what the suite's
    // test_count must hold.
    std::size_t checks;
  };
  const std::vector<Selection> selections{
      {{"--include-ignored", "--exact", "fixture::hostile_text_then_fails", "fixture::passes",
        "fixture::prints_invalid_utf8_then_fails", "fixture::returns_error_text"},
       4},
      {{"--exact", "fixture::ignored_with_reason", "fixture::ignored_plain", "fixture::passes",
        "fixture::fails_with_multiline_message"},
       4},
  };
  for (const auto& [selection, checks] : selections) {
    SCOPED_TRACE(::testing::PrintToString(selection));
    std::vector<std::string> arguments = selection;
    arguments.insert(arguments.end(), {"--test-threads", "1"});
    const ChildResult pretty = run_fixture(arguments);
    // Added only after the pretty run, so that both runs share the same selection and single
    // thread and differ just in format and timing.
    arguments.insert(arguments.end(), {"--format", "json", "--report-time"});
    const ChildResult result = run_fixture(arguments);
    EXPECT_EQ(result.exit_status, pretty.exit_status);
    EXPECT_EQ(result.err, "");
    const std::vector<json> events = json_lines(result.out);
    // Ends the test here when there are fewer than two events, so that the first and the last are
    // separate events below.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), json({{"type", "suite"}, {"event", "started"}, {"test_count", checks}}));

    const std::string report = normalised(pretty.out);
    const auto blocks = failure_blocks(report);
    std::map<std::string, int> counts;
    std::set<std::string> started;
    // Visits what lies between the opening and closing suite events. Writing index + 1 on the left
    // avoids subtracting from an unsigned size.
    for (std::size_t index = 1; index + 1 < events.size(); ++index) {
      const json& event = events[index];
      ASSERT_EQ(event["type"], "test") << event;
      const std::string name = event["name"];
      const std::string kind = event["event"];
      if (kind == "started") {
        started.insert(name);
        continue;
      }
      ++counts[kind];
      const std::string word = kind == "ok" ? "ok" : kind == "failed" ? "FAILED" : "ignored";
      // The search stops at the outcome word, so a reason may follow it: "... ignored, not today"
      // matches as well as a plain "... ignored".
      EXPECT_NE(report.find("test " + name + " ... " + word), std::string::npos) << event;
      EXPECT_TRUE(event["exec_time"].is_number()) << event;
      // A failed check without a block in the pretty report is not compared; the lookup below
      // would throw for it.
      if (kind == "failed" && blocks.count(name) != 0) {
        // The captured output, as the pretty report shows it.
        EXPECT_EQ(normalised(event["stdout"].get<std::string>()), blocks.at(name));
      }
      if (kind == "ignored" && name == "fixture::ignored_with_reason") {
        EXPECT_EQ(event["message"], "not today");
      }
      if (kind == "ignored" && name == "fixture::ignored_plain") {
        // Without a reason the key must be absent, not merely null or empty.
        EXPECT_FALSE(event.contains("message"));
      }
    }
    const json& end = events.back();
    EXPECT_EQ(end["type"], "suite");
    EXPECT_EQ(end["event"], pretty.exit_status == 0 ? "ok" : "failed");
    EXPECT_TRUE(end["exec_time"].is_number());
    // Rebuilds the counts in the wording and order of the pretty summary line, such as "1 passed;
    // 1 failed; 2 ignored; 0 measured; 0 filtered out", so a single search compares all five.
    const std::string summary_counts =
        std::to_string(end["passed"].get<int>()) + " passed; " +
        std::to_string(end["failed"].get<int>()) + " failed; " +
        std::to_string(end["ignored"].get<int>()) + " ignored; " +
        std::to_string(end["measured"].get<int>()) + " measured; " +
        std::to_string(end["filtered_out"].get<int>()) + " filtered out";
    EXPECT_NE(report.find(summary_counts), std::string::npos) << summary_counts;
    // The totals must also match the events seen. A kind that never occurred reads as 0 here,
    // because indexing the map creates a zero entry.
    EXPECT_EQ(counts["ok"], end["passed"].get<int>());
    EXPECT_EQ(counts["failed"], end["failed"].get<int>());
    EXPECT_EQ(counts["ignored"], end["ignored"].get<int>());
  }
}

// A timeout is a notice and not an outcome: the check goes on and still reports ok. The five
// events are suite start, check start, timeout, result and suite end.
TEST(JsonFormat, ALongRunningCheckIsATimeoutEvent) {
  const ChildResult result = run_fixture(
      {"--format", "json", "--ignored", "--exact", "fixture::runs_long", "--test-threads", "2"});
  const std::vector<json> events = json_lines(result.out);
  ASSERT_EQ(events.size(), 5u) << result.out;
  EXPECT_EQ(events[1], json({{"type", "test"}, {"event", "started"}, {"name", "fixture::runs_long"}}));
  EXPECT_EQ(events[2], json({{"type", "test"}, {"event", "timeout"}, {"name", "fixture::runs_long"}}));
  EXPECT_EQ(events[3]["event"], "ok");
  EXPECT_EQ(events[4]["type"], "suite");
}

// Rebuilds the quiet plain listing, one "<name>: test" line per check, from the events. Equality
// therefore covers the order of the names too, and rules out suite events around them.
TEST(JsonFormat, ListingIsOneDiscoveredEventPerCheck) {
  const ChildResult result = run_fixture({"--list", "--format", "json"});
  const ChildResult plain = run_fixture({"--list", "-q"});
  EXPECT_EQ(result.exit_status, 0);
  const std::vector<json> events = json_lines(result.out);
  std::string names;
  for (const json& event : events) {
    EXPECT_EQ(event["type"], "test");
    EXPECT_EQ(event["event"], "discovered");
    names += event["name"].get<std::string>() + ": test\n";
  }
  EXPECT_EQ(names, plain.out);
}

using JunitFormat = TemporaryDirectory;

// Each case checks the exit status, looks for literal pieces of the document, then has xmllint
// validate the whole of it against the schema.
TEST_F(JunitFormat, ReportsAreValidAgainstTheSchemaForEveryOutcome) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> expected;  // pieces the document holds
  };
  // In the second case five checks are selected: one passes, one fails and three are skipped, the
  // hostile one among them because it is ignored unless asked for. The third case runs that one
  // and shows the escaping: a literal "&amp;" in the text must come out as "&amp;amp;", and the
  // ">" of "]]>" as "&gt;".
  const std::vector<Case> cases{
      {self_check, {}, 0,
       {"<testcase classname=\"tests\" name=\"amp_block_layouts_are_bijections\" time=\""}},
      {fixture,
       {"--exact", "fixture::hostile_text_then_fails", "fixture::ignored_with_reason",
        "fixture::ignored_plain", "fixture::passes", "fixture::returns_error_text"},
       failure_status,
       {"<skipped message=\"not today\"/>", "<skipped/>",
        "<failure message=\"no such matrix\" type=\"failure\">note: no such matrix</failure>",
        "tests=\"5\" failures=\"1\" errors=\"0\" skipped=\"3\""}},
      {fixture, {"--ignored", "--exact", "fixture::hostile_text_then_fails"}, failure_status,
       {"cdata ]]&gt; markup &lt;a&gt;&amp;amp;", "<failure message=\"check failed\""}},
      // A shuffled run can be replayed from its document alone.
      {fixture, {"--shuffle-seed", "7", "--exact", "fixture::passes"}, 0,
       {"skipped=\"0\" time=\"", "\">\n    <properties>\n      <property name=\"shuffle_seed\" "
        "value=\"7\"/>\n    </properties>\n    <testcase classname=\"fixture\" name=\"passes\""}},
      {fixture, {"--shuffle", "--exact", "fixture::passes"}, 0,
       {"<property name=\"shuffle_seed\" value=\""}},
  };
  // The index gives each case its own report file in the shared temporary directory.
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& test = cases[index];
    std::vector<std::string> arguments{"--experimental", "--format", "junit"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    // Calls run_child directly because the program varies by case, so the experimental flag is put
    // in by hand above.
    const ChildResult result =
        run_child(test.program, {.arguments = arguments, .environment = experimental});
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_EQ(result.exit_status, test.status);
    // Searching backwards from position 0 can only match at the very start, so nothing may precede
    // the XML declaration.
    EXPECT_EQ(result.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites", 0), 0u);
    for (const std::string& piece : test.expected) {
      EXPECT_NE(result.out.find(piece), std::string::npos) << piece << "\n" << result.out;
    }
    const std::filesystem::path report = directory_ / ("report-" + std::to_string(index) + ".xml");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(report, std::ios::binary) << result.out;
    const ChildResult validation = run_child(
        TOV_XMLLINT,
        {.arguments = {"--noout", "--schema", std::string(TOV_SOURCE_DIR) + "/tests/data/junit.xsd",
                       report.string()}});
    EXPECT_EQ(validation.exit_status, 0) << validation.err;
    // xmllint writes its verdict to standard error, so a valid document leaves exactly this line
    // there and no warnings.
    EXPECT_EQ(validation.err, report.string() + " validates\n");
  }
}

// The names in the order the checks started, from the JSON stream.
std::vector<std::string> start_order(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"--format", "json"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<std::string> names;
  for (const json& event : json_lines(run_fixture(all).out)) {
    // The suite has a "started" event as well, so the type must be tested too.
    if (event["event"] == "started" && event["type"] == "test") names.push_back(event["name"]);
  }
  return names;
}

// Compares whole start orders: the same seed must repeat its order on one thread and on two, while
// another seed and an unshuffled run must each differ from it.
TEST(Shuffle, TheSeedFixesTheStartOrderAtEveryThreadCount) {
  const auto seeded = start_order({"--shuffle-seed", "7", "--test-threads", "1"});
  EXPECT_EQ(seeded.size(), 12u);  // the checks that run; ignored ones never start
  EXPECT_EQ(start_order({"--shuffle-seed", "7", "--test-threads", "1"}), seeded);
  EXPECT_EQ(start_order({"--shuffle-seed", "7", "--test-threads", "2"}), seeded);
  EXPECT_NE(start_order({"--shuffle-seed", "8", "--test-threads", "1"}), seeded);
  EXPECT_NE(start_order({"--test-threads", "1"}), seeded);

  const ChildResult pretty = run_fixture({"--shuffle-seed", "7", "--exact", "fixture::passes"});
  EXPECT_EQ(pretty.out.rfind("\nrunning 1 test\nshuffle seed: 7\ntest fixture::passes ... ok\n", 0), 0u);
  // With no seed given the number is not known beforehand, so the expected prefix stops just
  // before it.
  const ChildResult terse = run_fixture({"--shuffle", "-q", "--exact", "fixture::passes"});
  EXPECT_EQ(terse.out.rfind("\nrunning 1 test\nshuffle seed: ", 0), 0u) << terse.out;
  // This is 2^64 - 1, the largest 64-bit seed. It would not survive a signed integer or a double
  // on its way to the JSON, and it also exercises the "--option=value" spelling.
  const ChildResult json_start = run_fixture({"--shuffle-seed=18446744073709551615", "--format",
                                              "json", "--exact", "fixture::passes"});
  EXPECT_EQ(json_lines(json_start.out).front()["shuffle_seed"].get<std::uint64_t>(),
            18446744073709551615u);
}

TEST(ReportTime, PrettyResultLinesEndWithTheDurationAndTerseIsUnchanged) {
  const ChildResult pretty = run_fixture({"--report-time", "--test-threads", "1", "--exact",
                                          "fixture::passes", "fixture::fails_with_multiline_message",
                                          "fixture::ignored_plain"});
  std::istringstream lines(pretty.out);
  int timed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("test fixture::")) continue;
    // An ignored check without a reason ends in this word and carries no duration.
    if (line.ends_with("ignored")) continue;
    const std::size_t open = line.rfind(" <");
    // Must stop the test on a miss, since adding 2 to npos would wrap round to 1 and cut the line
    // at a meaningless place.
    ASSERT_NE(open, std::string::npos) << line;
    const std::string time = line.substr(open + 2);
    // "<seconds>.<three digits>s>"
    EXPECT_TRUE(time.size() >= 7 && time.ends_with("s>") && time[time.size() - 6] == '.') << line;
    ++timed;
  }
  // Shows that the loop really examined the passing and the failing line; with no matching lines
  // it would otherwise pass unnoticed.
  EXPECT_EQ(timed, 2);
  const ChildResult terse = run_fixture({"--report-time", "-q", "fixture::passes"});
  const ChildResult untimed = run_fixture({"-q", "fixture::passes"});
  EXPECT_EQ(normalised(terse.out), normalised(untimed.out));
}

// Runs each command line with and without the switch and compares output, errors and status. Where
// checks run, one thread keeps the order of the lines comparable, and normalising removes what
// differs between runs, such as the elapsed time.
TEST(ExperimentalSwitch, AloneChangesNoByteOfTheReportsOrTheListing) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--test-threads", "1"}, {"-q", "--test-threads", "1"}, {"--list"},
        {"--list", "-q"}}) {
    const ChildResult with = run_fixture(arguments);
    const ChildResult without = run_child(fixture, {.arguments = arguments});
    EXPECT_EQ(normalised(with.out), normalised(without.out));
    EXPECT_EQ(normalised(with.err), normalised(without.err));
    EXPECT_EQ(with.exit_status, without.exit_status);
  }
}

}  // namespace
}  // namespace tov::testing
