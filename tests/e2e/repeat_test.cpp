// Runs repeated (TOV_TEST_REPEAT) and stopped at their first failure
// (TOV_TEST_FAIL_FAST), in every format, in the runner's process and in
// child processes, with one thread and several, reused workers and shards;
// bad values: command_line_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "e2e/programs.hpp"
#include "support/source_text.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

const std::string repeat_fixture = TOV_REPEAT_FIXTURE;
const std::string repeat_source = "tests/fixture/repeat_fixture.cpp";
constexpr int repeat_checks = 15;

// Checks in the runner's process, and each in a child process of its own.
const std::vector<std::pair<std::string, Environment>> both_modes{
    {"in the runner's process", {}}, {"isolated", {{"TOV_TEST_ISOLATION", "process"}}}};

std::string filtered_out(int selected, int left_out = 0) {
  return std::to_string(repeat_checks - selected + left_out) + " filtered out";
}

// What every format's report holds but times: the summary's, JSON's and
// JUnit's, and thread ids.
std::string without_times(const std::string& report) {
  const std::string json_times = std::regex_replace(
      normalised(report), std::regex("\"exec_time\":[0-9.]+"), "\"exec_time\":<t>");
  return std::regex_replace(json_times, std::regex(" time=\"[0-9.]+\""), " time=\"<t>\"");
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int time = 0; time < times; ++time) all += text;
  return all;
}

// A failed check's block in the failures section, and its name below.
std::string failure_section(const std::string& name, const std::string& call,
                            const std::string& message, bool note) {
  return "\nfailures:\n\n---- " + name + " stdout ----\n\nthread '" + name +
         "' (<tid>) panicked at " + call_location(repeat_source, call) + ":\n" + message + "\n" +
         (note ? stack_trace_note : "") + "\n\nfailures:\n    " + name + "\n";
}

const std::vector<std::string> json_format{"--experimental", "--format", "json"};
const std::vector<std::string> junit_format{"--experimental", "--format", "junit"};

class Repeat : public TemporaryDirectory {
 protected:
  // The fixture with `arguments` after those of `format`, its folder and
  // TOV_EXPERIMENTAL set besides `environment`.
  ChildResult run(const std::vector<std::string>& format, std::vector<std::string> arguments,
                  Environment environment) const {
    arguments.insert(arguments.begin(), format.begin(), format.end());
    environment["REPEAT_DIR"] = directory_.string();
    environment["TOV_EXPERIMENTAL"] = "1";
    return run_child(repeat_fixture, {.arguments = std::move(arguments),
                                      .environment = std::move(environment),
                                      .kill_after = 60s});
  }

  bool ran(const std::string& note) const { return std::filesystem::exists(directory_ / note); }

  void forget_runs() const {
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      std::filesystem::remove(entry.path());
    }
  }
};

Environment with(Environment environment, const Environment& more) {
  for (const auto& [name, value] : more) environment[name] = value;
  return environment;
}

const std::vector<std::string> three_passing{"--test-threads", "1", "--exact", "flaky::passes",
                                             "flaky::prints_then_passes", "stop::a_passes"};

// The report, one check at a time, of a run of `names` (two or more), each
// passing.
std::string passed_report(const std::vector<std::string>& names) {
  const int count = static_cast<int>(names.size());
  std::string report = "\nrunning " + std::to_string(count) + " tests\n";
  for (const std::string& name : names) report += "test " + name + " ... ok\n";
  return report + summary("ok", std::to_string(count) +
                                    " passed; 0 failed; 0 ignored; 0 measured; " +
                                    filtered_out(count));
}

const std::string three_passed_report =
    passed_report({"flaky::passes", "flaky::prints_then_passes", "stop::a_passes"});

// The JUnit document of the three passing checks run `repetitions` times:
// a suite per repetition, numbered when there is more than one.
std::string three_passed_document(int repetitions) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites name=\"repeat_fixture\" tests=\"" + std::to_string(3 * repetitions) +
      "\" failures=\"0\" errors=\"0\" time=\"<t>\">\n";
  for (int repetition = 1; repetition <= repetitions; ++repetition) {
    document +=
        "  <testsuite name=\"repeat_fixture\" tests=\"3\" failures=\"0\" errors=\"0\" "
        "skipped=\"0\" time=\"<t>\">\n";
    if (repetitions > 1) {
      document += "    <properties>\n      <property name=\"repetition\" value=\"" +
                  std::to_string(repetition) + "\"/>\n    </properties>\n";
    }
    document +=
        "    <testcase classname=\"flaky\" name=\"passes\" time=\"<t>\"/>\n"
        "    <testcase classname=\"flaky\" name=\"prints_then_passes\" time=\"<t>\"/>\n"
        "    <testcase classname=\"stop\" name=\"a_passes\" time=\"<t>\"/>\n"
        "  </testsuite>\n";
  }
  return document + "</testsuites>\n";
}

// Each repetition's report is whole, from its start to its summary, one
// after the other, in every format and either mode; a JUnit document holds
// a suite per repetition, numbered, and a JSON stream every repetition's
// events; so does the results file, and the log file has each
// repetition's lines. Once, the report is the run's own, with the variable
// or without.
TEST_F(Repeat, EachRepetitionIsReportedWholeInEveryFormat) {
  const std::string json_stream =
      "{\"type\":\"suite\",\"event\":\"started\",\"test_count\":3}\n"
      "{\"type\":\"test\",\"event\":\"started\",\"name\":\"flaky::passes\"}\n"
      "{\"type\":\"test\",\"name\":\"flaky::passes\",\"event\":\"ok\"}\n"
      "{\"type\":\"test\",\"event\":\"started\",\"name\":\"flaky::prints_then_passes\"}\n"
      "{\"type\":\"test\",\"name\":\"flaky::prints_then_passes\",\"event\":\"ok\"}\n"
      "{\"type\":\"test\",\"event\":\"started\",\"name\":\"stop::a_passes\"}\n"
      "{\"type\":\"test\",\"name\":\"stop::a_passes\",\"event\":\"ok\"}\n"
      "{\"type\":\"suite\",\"event\":\"ok\",\"passed\":3,\"failed\":0,\"ignored\":0,"
      "\"measured\":0,\"filtered_out\":" + std::to_string(repeat_checks - 3) +
      ",\"exec_time\":<t>}\n";
  const std::string terse_report =
      "\nrunning 3 tests\n..." +
      summary("ok", "3 passed; 0 failed; 0 ignored; 0 measured; " + filtered_out(3));
  const std::string log =
      "ok flaky::passes\nok flaky::prints_then_passes\nok stop::a_passes\n";
  struct Case {
    std::vector<std::string> format;
    std::string once;
    std::string three_times;
  };
  const std::vector<Case> cases{
      {{}, three_passed_report, repeated(three_passed_report, 3)},
      {{"-q"}, terse_report, repeated(terse_report, 3)},
      {json_format, json_stream, repeated(json_stream, 3)},
      {junit_format, three_passed_document(1), three_passed_document(3)},
  };
  for (const auto& [mode, environment] : both_modes) {
    for (const Case& test : cases) {
      for (const auto& [repeat, expected] : std::vector<std::pair<std::string, std::string>>{
               {"", test.once}, {"1", test.once}, {"3", test.three_times}}) {
        SCOPED_TRACE(mode + ", " + ::testing::PrintToString(test.format) + ", repeat " + repeat);
        std::vector<std::string> arguments = three_passing;
        arguments.insert(arguments.end(), {"--logfile", path("run.log")});
        Environment settings = with(environment, {{"XML_OUTPUT_FILE", path("run.xml")}});
        if (!repeat.empty()) settings["TOV_TEST_REPEAT"] = repeat;
        const ChildResult result = run(test.format, arguments, settings);
        EXPECT_EQ(without_times(result.out), expected);
        EXPECT_EQ(result.err, "warning: `--logfile` is deprecated");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(file_contents(path("run.log")), repeated(log, repeat == "3" ? 3 : 1));
        EXPECT_EQ(without_times(file_contents(path("run.xml"))),
                  three_passed_document(repeat == "3" ? 3 : 1));
      }
    }
  }
  std::ofstream(path("three.xml"), std::ios::binary)
      << run(junit_format, three_passing, {{"TOV_TEST_REPEAT", "3"}}).out;
  const ChildResult validation = run_child(
      TOV_XMLLINT, {.arguments = {"--noout", "--schema",
                                  std::string(TOV_SOURCE_DIR) + "/tests/data/junit.xsd",
                                  path("three.xml")}});
  EXPECT_EQ(validation.err, path("three.xml") + " validates\n");
}

// The terse line of results wraps where it would in a run of its own:
// each repetition's line starts afresh, whatever the one before left.
TEST_F(Repeat, EachTerseRepetitionWrapsItsOwnLine) {
  const std::string once = run({"-q"}, three_passing, {}).out;
  EXPECT_EQ(normalised(once),
            "\nrunning 3 tests\n..." +
                summary("ok", "3 passed; 0 failed; 0 ignored; 0 measured; " + filtered_out(3)));
  // 30 repetitions of 3 results would pass the column the line wraps at.
  const ChildResult result = run({"-q"}, three_passing, {{"TOV_TEST_REPEAT", "30"}});
  EXPECT_EQ(normalised(result.out), repeated(normalised(once), 30));
  EXPECT_EQ(result.exit_status, 0);
}

// The shuffle seeds each repetition printed, from its report.
std::vector<std::string> printed_seeds(const std::string& report) {
  std::vector<std::string> seeds;
  const std::regex seed("shuffle seed: ([0-9]+)\n");
  for (auto each = std::sregex_iterator(report.begin(), report.end(), seed);
       each != std::sregex_iterator(); ++each) {
    seeds.push_back((*each)[1]);
  }
  return seeds;
}

// The report of each repetition, split at each start.
std::vector<std::string> repetitions_of(const std::string& report) {
  std::vector<std::string> parts;
  for (std::size_t at = report.find("\nrunning "); at != std::string::npos;) {
    const std::size_t next = report.find("\nrunning ", at + 1);
    parts.push_back(report.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  return parts;
}

// A shuffled run repeated draws each repetition's seed from the first and
// prints it: the first is the one given, the run is replayed whole from
// it, and each repetition alone from its own seed; the JUnit document
// keeps each suite's seed.
TEST_F(Repeat, AShuffledRepetitionPrintsItsSeedDrawnFromTheFirst) {
  const std::vector<std::string> seven_passing{
      "--experimental", "--test-threads", "1", "--exact", "flaky::passes",
      "flaky::prints_then_passes", "stop::a_passes", "stop::c_is_left_out",
      "stop::d_is_left_out", "pair::c_is_left_out", "pair::d_is_left_out"};
  const Environment three_times{{"TOV_TEST_REPEAT", "3"}};
  std::vector<std::string> seeded = seven_passing;
  seeded.insert(seeded.end(), {"--shuffle-seed", "7"});
  const ChildResult result = run({}, seeded, three_times);
  EXPECT_EQ(result.exit_status, 0);
  const std::vector<std::string> seeds = printed_seeds(result.out);
  ASSERT_EQ(seeds.size(), 3u) << result.out;
  EXPECT_EQ(seeds[0], "7");
  EXPECT_NE(seeds[1], seeds[0]);
  EXPECT_NE(seeds[2], seeds[1]);
  EXPECT_NE(seeds[2], seeds[0]);
  EXPECT_EQ(normalised(run({}, seeded, three_times).out), normalised(result.out));
  const std::vector<std::string> reports = repetitions_of(normalised(result.out));
  ASSERT_EQ(reports.size(), 3u);
  for (std::size_t repetition = 0; repetition < 3; ++repetition) {
    SCOPED_TRACE("repetition " + std::to_string(repetition + 1));
    std::vector<std::string> alone = seven_passing;
    alone.insert(alone.end(), {"--shuffle-seed", seeds[repetition]});
    EXPECT_EQ(normalised(run({}, alone, {}).out), reports[repetition]);
  }

  std::vector<std::string> from_the_clock = seven_passing;
  from_the_clock.push_back("--shuffle");
  const ChildResult clock = run({}, from_the_clock, three_times);
  const std::vector<std::string> clock_seeds = printed_seeds(clock.out);
  ASSERT_EQ(clock_seeds.size(), 3u) << clock.out;
  std::vector<std::string> replay = seven_passing;
  replay.insert(replay.end(), {"--shuffle-seed", clock_seeds[0]});
  EXPECT_EQ(normalised(run({}, replay, three_times).out), normalised(clock.out));

  const ChildResult document = run({"--format", "junit"}, seeded, three_times);
  for (std::size_t repetition = 0; repetition < 3; ++repetition) {
    EXPECT_NE(document.out.find("      <property name=\"repetition\" value=\"" +
                                std::to_string(repetition + 1) +
                                "\"/>\n      <property name=\"shuffle_seed\" value=\"" +
                                seeds[repetition] + "\"/>\n"),
              std::string::npos)
        << document.out;
  }
}

// A run fails when any repetition fails, the others passing; in either
// mode.
TEST_F(Repeat, ARepetitionThatFailsFailsTheRun) {
  const std::vector<std::string> flaky{"--test-threads", "1", "--exact",
                                       "flaky::fails_on_its_second_run", "flaky::passes"};
  const std::string passed =
      passed_report({"flaky::fails_on_its_second_run", "flaky::passes"});
  const std::string failed =
      "\nrunning 2 tests\n"
      "test flaky::fails_on_its_second_run ... FAILED\n"
      "test flaky::passes ... ok\n" +
      failure_section("flaky::fails_on_its_second_run", "raise_failure(\"second run\")",
                      "second run", true) +
      summary("FAILED", "1 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(2));
  for (const auto& [mode, environment] : both_modes) {
    SCOPED_TRACE(mode);
    forget_runs();
    const ChildResult once = run({}, flaky, environment);
    EXPECT_EQ(normalised(once.out), passed);
    EXPECT_EQ(once.exit_status, 0);
    forget_runs();
    const ChildResult result = run({}, flaky, with(environment, {{"TOV_TEST_REPEAT", "3"}}));
    EXPECT_EQ(normalised(result.out), passed + failed + passed);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, failure_status);
  }
}

// A helper's failure after its check ended fails the repetition it was
// reported in, not those after it; the run fails.
TEST_F(Repeat, AFailureOutsideTheChecksFailsItsOwnRepetition) {
  const std::string checks =
      "\nrunning 2 tests\n"
      "test outside::a_leaves_a_failing_helper_on_its_first_run ... ok\n"
      "test outside::b_waits_for_the_helper_on_its_first_run ... ok\n";
  const std::string counts = "2 passed; 0 failed; 0 ignored; 0 measured; " + filtered_out(2);
  const ChildResult result =
      run({}, {"--test-threads", "1", "outside::"}, {{"TOV_TEST_REPEAT", "2"}});
  EXPECT_EQ(normalised(result.out),
            checks + summary("FAILED", counts) + checks + summary("ok", counts));
  EXPECT_EQ(normalised(result.err),
            "\nthread 'outside::a_leaves_a_failing_helper_on_its_first_run' (<tid>) panicked at " +
                call_location(repeat_source, "raise_failure(\"after its check\")") +
                ":\nafter its check\n" + stack_trace_note);
  EXPECT_EQ(result.exit_status, failure_status);
}

using Stop = Repeat;

const Environment fail_fast{{"TOV_TEST_FAIL_FAST", "1"}};

const std::string stop_failure =
    failure_section("stop::b_fails", "raise_failure(\"the first failure\")", "the first failure",
                    true);

// With one thread, the check after the first failure never starts: it and
// those after it are not run, not reported and counted as filtered out, a
// line after the summary saying how many; in every format and either mode.
// Without the variable, or with 0, every check runs.
TEST_F(Stop, OneThreadStartsNoCheckAfterTheFirstFailure) {
  const std::vector<std::string> one_thread{"--test-threads", "1", "stop::"};
  const std::string stopped_end =
      stop_failure +
      summary("FAILED", "1 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(4, 2)) +
      "stopped at the first failure: 2 tests left out\n";
  const std::string pretty =
      "\nrunning 4 tests\n"
      "test stop::a_passes ... ok\n"
      "test stop::b_fails ... FAILED\n" +
      stopped_end;
  const std::string terse =
      "\nrunning 4 tests\n"
      ". 1/4\n"
      "stop::b_fails --- FAILED\n" +
      stopped_end;
  const std::string json_stream =
      "{\"type\":\"suite\",\"event\":\"started\",\"test_count\":4}\n"
      "{\"type\":\"test\",\"event\":\"started\",\"name\":\"stop::a_passes\"}\n"
      "{\"type\":\"test\",\"name\":\"stop::a_passes\",\"event\":\"ok\"}\n"
      "{\"type\":\"test\",\"event\":\"started\",\"name\":\"stop::b_fails\"}\n"
      "{\"type\":\"test\",\"name\":\"stop::b_fails\",\"event\":\"failed\",\"stdout\":"
      "\"\\u000athread 'stop::b_fails' (<tid>) panicked at " +
      call_location(repeat_source, "raise_failure(\"the first failure\")") +
      ":\\u000athe first failure\\u000a" +
      std::regex_replace(stack_trace_note, std::regex("\n"), "\\u000a") +
      "\"}\n"
      "{\"type\":\"suite\",\"event\":\"failed\",\"passed\":1,\"failed\":1,\"ignored\":0,"
      "\"measured\":0,\"filtered_out\":" + std::to_string(repeat_checks - 2) +
      ",\"left_out\":2,\"exec_time\":<t>}\n";
  const std::string junit_head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites name=\"repeat_fixture\" tests=\"2\" failures=\"1\" errors=\"0\" time=\"<t>\">\n"
      "  <testsuite name=\"repeat_fixture\" tests=\"2\" failures=\"1\" errors=\"0\" "
      "skipped=\"0\" time=\"<t>\">\n"
      "    <testcase classname=\"stop\" name=\"a_passes\" time=\"<t>\"/>\n"
      "    <testcase classname=\"stop\" name=\"b_fails\" time=\"<t>\">\n";
  for (const auto& [mode, environment] : both_modes) {
    for (const auto& [format, expected] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{}, pretty}, {{"-q"}, terse}, {json_format, json_stream}}) {
      SCOPED_TRACE(mode + ", " + ::testing::PrintToString(format));
      forget_runs();
      const ChildResult result = run(format, one_thread, with(environment, fail_fast));
      EXPECT_EQ(without_times(result.out), expected);
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_FALSE(ran("stop::c ran"));
      EXPECT_FALSE(ran("stop::d ran"));
    }
    SCOPED_TRACE(mode);
    const ChildResult document = run(junit_format, one_thread, with(environment, fail_fast));
    EXPECT_EQ(without_times(document.out).rfind(junit_head, 0), 0u) << document.out;
    EXPECT_EQ(without_times(document.out).find("<testcase", junit_head.size()), std::string::npos);
    EXPECT_EQ(document.exit_status, failure_status);

    const std::string every_check =
        "\nrunning 4 tests\n"
        "test stop::a_passes ... ok\n"
        "test stop::b_fails ... FAILED\n"
        "test stop::c_is_left_out ... ok\n"
        "test stop::d_is_left_out ... ok\n" +
        stop_failure +
        summary("FAILED", "3 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(4));
    for (const Environment& off : {Environment{}, Environment{{"TOV_TEST_FAIL_FAST", "0"}}}) {
      forget_runs();
      const ChildResult result = run({}, one_thread, with(environment, off));
      EXPECT_EQ(normalised(result.out), every_check);
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_TRUE(ran("stop::c ran"));
      EXPECT_TRUE(ran("stop::d ran"));
    }
  }
}

// With two threads the check running beside the failing one finishes and
// is reported, and none starts after the failure: the failing check waits
// for its neighbour to run, and the neighbour ends only once the run's log
// holds the failure, so the runner heard of the failure before any thread
// was free. A thread per check (started by launchers), reused workers and
// child processes alike.
TEST_F(Stop, ChecksRunningFinishAndNoneStartsAfterTheFailure) {
  const std::string expected =
      "\nrunning 4 tests\n"
      "test pair::a_fails_once_b_runs ... FAILED\n"
      "test pair::b_ends_once_the_failure_is_logged ... ok\n" +
      failure_section("pair::a_fails_once_b_runs", "raise_failure(\"b is running\")",
                      "b is running", true) +
      summary("FAILED", "1 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(4, 2)) +
      "stopped at the first failure: 2 tests left out\n";
  for (const auto& [way, environment] : std::vector<std::pair<std::string, Environment>>{
           {"a thread per check", {}},
           {"reused workers", {{"FIXTURE_REUSE_WORKERS", "1"}}},
           {"isolated", {{"TOV_TEST_ISOLATION", "process"}}}}) {
    SCOPED_TRACE(way);
    forget_runs();
    const ChildResult result = run(
        {}, {"--test-threads", "2", "--logfile", path("run.log"), "pair::"},
        with(environment, fail_fast));
    EXPECT_EQ(normalised(result.out), expected);
    EXPECT_EQ(result.err, "warning: `--logfile` is deprecated");
    EXPECT_EQ(result.exit_status, failure_status);
    EXPECT_EQ(file_contents(path("run.log")),
              "failed pair::a_fails_once_b_runs\nok pair::b_ends_once_the_failure_is_logged\n");
    EXPECT_FALSE(ran("pair::c ran"));
    EXPECT_FALSE(ran("pair::d ran"));
  }
}

// A failure stops the repetitions too: the one that failed is the last to
// run, its report whole.
TEST_F(Stop, AFailureStopsTheRepetitionsAfterIt) {
  const std::vector<std::string> flaky{"--test-threads", "1", "flaky::"};
  const std::string passed = passed_report(
      {"flaky::fails_on_its_second_run", "flaky::passes", "flaky::prints_then_passes"});
  const std::string failed =
      "\nrunning 3 tests\n"
      "test flaky::fails_on_its_second_run ... FAILED\n" +
      failure_section("flaky::fails_on_its_second_run", "raise_failure(\"second run\")",
                      "second run", true) +
      summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(3, 2)) +
      "stopped at the first failure: 2 tests left out\n";
  const Environment repeated_until_failure =
      with(fail_fast, {{"TOV_TEST_REPEAT", "5"}, {"XML_OUTPUT_FILE", path("run.xml")}});
  for (const auto& [mode, environment] : both_modes) {
    SCOPED_TRACE(mode);
    forget_runs();
    const ChildResult result = run({}, flaky, with(environment, repeated_until_failure));
    EXPECT_EQ(normalised(result.out), passed + failed);
    EXPECT_EQ(result.exit_status, failure_status);
    const std::string document = file_contents(path("run.xml"));
    EXPECT_EQ(document.rfind(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"repeat_fixture\" "
                  "tests=\"4\" failures=\"1\" errors=\"0\"",
                  0),
              0u)
        << document;
    EXPECT_NE(document.find("<property name=\"repetition\" value=\"2\"/>"), std::string::npos);
    EXPECT_EQ(document.find("<property name=\"repetition\" value=\"3\"/>"), std::string::npos);
  }
}

// A shard stops at its own first failure, and repeats its own checks: the
// other shards' checks and those the stop left out are both filtered out.
TEST_F(Stop, AShardStopsAndRepeatsItsOwnChecks) {
  const Environment second_of_two{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "1"}};
  const ChildResult stopped =
      run({}, {"--test-threads", "1", "stop::"}, with(second_of_two, fail_fast));
  EXPECT_EQ(normalised(stopped.out),
            "\nrunning 2 tests\n"
            "test stop::b_fails ... FAILED\n" +
                stop_failure +
                summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; " +
                                      filtered_out(2, 1)) +
                "stopped at the first failure: 1 test left out\n");
  EXPECT_EQ(stopped.exit_status, failure_status);
  EXPECT_FALSE(ran("stop::d ran"));

  const std::string first_shard = passed_report({"stop::a_passes", "stop::c_is_left_out"});
  const ChildResult repeated =
      run({}, {"--test-threads", "1", "stop::"},
          {{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "0"}, {"TOV_TEST_REPEAT", "2"},
           {"TOV_TEST_FAIL_FAST", "1"}});
  EXPECT_EQ(normalised(repeated.out), first_shard + first_shard);
  EXPECT_EQ(repeated.exit_status, 0);
}

// Under CTest, a check is skipped only when it skipped itself in every
// repetition: skipped in one and failed in the next, it fails.
TEST_F(Repeat, CTestShowsACheckSkippedOnlyWhenEveryRepetitionSkipped) {
  const std::string tests = (directory_ / "tests").string();
  std::filesystem::create_directory(tests);
  const char* const path = std::getenv("PATH");
  const Environment plain{{"PATH", path != nullptr ? path : "/usr/bin:/bin"}};
  const ChildResult discovered = run_child(
      TOV_CMAKE_COMMAND,
      {.arguments = {"-D", "EXECUTABLE=" + repeat_fixture, "-D", "OUTPUT=" + tests + "/checks.cmake",
                     "-D", "TIMEOUT=60", "-D", "EXPECTED_TO_FAIL=", "-P", TOV_DISCOVERY_SCRIPT},
       .environment = plain});
  ASSERT_EQ(discovered.exit_status, 0) << discovered.err;
  std::ofstream(tests + "/CTestTestfile.cmake") << "include(\"" << tests << "/checks.cmake\")\n";
  const struct {
    const char* repeat;
    const char* first_skip_then_failure;
  } cases[] = {{nullptr, "skipped"}, {"2", "failed"}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.repeat != nullptr ? each.repeat : "once");
    const std::filesystem::path runs = directory_ / "runs";
    std::filesystem::remove_all(runs);
    std::filesystem::create_directory(runs);
    Environment environment = with(plain, {{"REPEAT_DIR", runs.string()}});
    if (each.repeat != nullptr) environment["TOV_TEST_REPEAT"] = each.repeat;
    const ChildResult ctest = run_child(
        TOV_CTEST_COMMAND,
        {.arguments = {"--test-dir", tests, "-R",
                       "^(flaky::passes|skipping::(every_run|on_its_first_run_then_fails))$"},
         .environment = environment,
         .kill_after = 120s});
    EXPECT_EQ(ctest_verdict(ctest.out, "flaky::passes"), "passed") << ctest.out;
    EXPECT_EQ(ctest_verdict(ctest.out, "skipping::every_run"), "skipped") << ctest.out;
    EXPECT_EQ(ctest_verdict(ctest.out, "skipping::on_its_first_run_then_fails"),
              each.first_skip_then_failure)
        << ctest.out;
  }
}

}  // namespace
}  // namespace tov::testing
