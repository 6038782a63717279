// The real executable's command line, environment, selection, listing,
// terse format and log file, end to end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "e2e/programs.hpp"
#include "support/source_text.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

// Runs built programs as child processes and checks their exact standard output, standard error
// and exit status. Tests of options are mostly tables handed to expect_runs, while tests that
// involve files work in a temporary directory and also check what is left there. Reports are
// normalised before comparison because they hold times that vary; most error text is compared as
// written. self_check holds the single check named here, so a report on it counts one test, either
// run, ignored or filtered out.
const std::string check_name = "tests::amp_block_layouts_are_bijections";

// Tables fill this by position, and expect_runs unpacks it in the same order, so a field added or
// moved here means changing both.
struct Expected {
  ChildRun run;
  std::string out;  // normalised
  // Compared without normalising, so text that varies between runs, such as a thread id, cannot be
  // expected here.
  std::string err;
  int status;
};

void expect_runs(const std::vector<Expected>& cases) {
  for (const auto& [run, out, err, status] : cases) {
    const ChildResult result = run_child(self_check, run);
    // Only the arguments label a failure; a row that differs by its environment shows the same
    // label as one without it.
    SCOPED_TRACE(::testing::PrintToString(run.arguments));
    EXPECT_EQ(normalised(result.out), out);
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.exit_status, status);
  }
}

// Selecting nothing is still a success: the result is ok and the rows using this expect status 0.
const std::string nothing_run =
    "\nrunning 0 tests\n" +
    summary("ok", "0 passed; 0 failed; 0 ignored; 0 measured; 1 filtered out");

// With --exact, "bijections" no longer matches as a part of the name, and --skip wins over a
// matching filter. An empty pattern matches every name, so `--skip=` drops the check while an
// empty filter keeps it. After `--`, `--exact` is a filter. In `--skip --exact --exact x` the
// first `--exact` is the value of --skip, so the option itself is given once and is no duplicate
// error.
TEST(CommandLineEndToEnd, SelectionDecidesWhatRuns) {
  expect_runs({
      {{.arguments = {"nomatch"}}, nothing_run, "", 0},
      {{.arguments = {"--exact", "bijections"}}, nothing_run, "", 0},
      {{.arguments = {"bijections", "--skip", "layouts"}}, nothing_run, "", 0},
      {{.arguments = {"--skip="}}, nothing_run, "", 0},
      {{.arguments = {"--ignored"}}, nothing_run, "", 0},
      {{.arguments = {"--", "--exact"}}, nothing_run, "", 0},
      {{.arguments = {"--skip", "--exact", "--exact", "x"}}, nothing_run, "", 0},
      {{.arguments = {""}}, passing_report, "", 0},
      {{.arguments = {"--bench"}},
       "\nrunning 1 test\ntest " + check_name + " ... ignored\n" +
           summary("ok", "0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out"),
       "", 0},
  });
}

// A terse run writes one dot in place of the named line, and a terse listing drops the closing
// count. The count's leading blank line appears only when some check was listed.
TEST(CommandLineEndToEnd, TerseShowOutputAndListingFormats) {
  expect_runs({
      {{.arguments = {"-q"}},
       "\nrunning 1 test\n." + summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out"),
       "", 0},
      {{.arguments = {"--format", "terse", "--test-threads", "1"}},
       "\nrunning 1 test\n." + summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out"),
       "", 0},
      {{.arguments = {"--show-output"}},
       "\nrunning 1 test\ntest " + check_name + " ... ok\n\nsuccesses:\n\nsuccesses:\n    " +
           check_name + "\n" +
           summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out"),
       "", 0},
      {{.arguments = {"--list"}}, check_name + ": test\n\n1 test, 0 benchmarks\n", "", 0},
      {{.arguments = {"--list", "-q"}}, check_name + ": test\n", "", 0},
      {{.arguments = {"--list", "nomatch"}}, "0 tests, 0 benchmarks\n", "", 0},
      // A listing never reads the thread-count variable.
      {{.arguments = {"--list"}, .environment = {{"TOV_TEST_THREADS", "zero"}}},
       check_name + ": test\n\n1 test, 0 benchmarks\n", "", 0},
  });
}

TEST(CommandLineEndToEnd, BadCommandLinesWriteOneErrorLineAndNothingElse) {
  // Builds a row with empty output, one `error: ` line and status 101. It takes no environment, so
  // the row that needs TOV_EXPERIMENTAL is written out in full.
  const auto error = [](std::vector<std::string> arguments, std::string message) {
    return Expected{{.arguments = std::move(arguments)}, "", "error: " + message + "\n", 101};
  };
  // An unknown option is an error even after -h, whereas the help test gives --color a bad value
  // and still gets the usage text: options are recognised first, then help is answered, and only
  // then are values judged. Repeated options are reported by their long name, so `-q -q` complains
  // about 'quiet'.
  expect_runs({
      error({"--frobnicate"}, "Unrecognized option: 'frobnicate'"),
      error({"--exact", "--exact"}, "Option 'exact' given more than once"),
      error({"-q", "-q"}, "Option 'quiet' given more than once"),
      error({"--exact=yes"}, "Option 'exact' does not take an argument"),
      error({"-h", "--frobnicate"}, "Unrecognized option: 'frobnicate'"),
      error({"--test-threads"}, "Argument to option 'test-threads' missing"),
      error({"--test-threads", "0"}, "argument for --test-threads must not be 0"),
      error({"--test-threads", "abc"},
            "argument for --test-threads must be a number > 0 (error: invalid digit found in "
            "string)"),
      error({"--ignored", "--include-ignored"},
            "the options --include-ignored and --ignored are mutually exclusive"),
      error({"--color", "ALWAYS"}, "argument for --color must be auto, always, or never (was ALWAYS)"),
      error({"--format", "Pretty"},
            "argument for --format must be pretty, terse, json or junit (was Pretty)"),
      error({"--format", "json"}, "the format `json` is experimental and needs `--experimental`"),
      error({"--shuffle"}, "the option `--shuffle` is experimental and needs `--experimental`"),
      error({"--experimental"},
            "the option `--experimental` is only accepted while TOV_EXPERIMENTAL=1 is set"),
      {{.arguments = {"--experimental", "--shuffle-seed", "-3"},
        .environment = {{"TOV_EXPERIMENTAL", "1"}}},
       "",
       "error: argument for --shuffle-seed must be a decimal number from 0 to "
       "18446744073709551615 (was -3)\n",
       101},
  });
}

TEST(CommandLineEndToEnd, HelpPrintsTheUsageTextWhateverElseIsGiven) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"--help", "--color", "sometimes"}, {"-qh"}}) {
    // The usage line repeats the program name the child was started with, so the test sets
    // argument0 to a known one.
    const ChildResult result =
        run_child(self_check, {.arguments = arguments, .argument0 = "tov-gemm-e2e"});
    // rfind with position 0 can only match at the very start, which makes this a prefix test; the
    // rest of the usage text stays free to change.
    EXPECT_EQ(result.out.rfind("Usage: tov-gemm-e2e [OPTIONS] [FILTERS...]\n\nOptions:\n", 0), 0u);
    EXPECT_NE(result.out.find("    -h, --help          Display this message\n"), std::string::npos);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

TEST(CommandLineEndToEnd, InvalidThreadCountVariableStopsTheRunBeforeAnyReport) {
  // The last value has 20 digits and exceeds 18446744073709551615, the largest 64-bit count, so it
  // must be refused rather than wrapped or capped. An empty value is also refused, not taken as
  // unset.
  for (const std::string value : {"0", "", "abc", "-1", "99999999999999999999"}) {
    const ChildResult result =
        run_child(self_check, {.environment = {{"TOV_TEST_THREADS", value}}});
    EXPECT_EQ(result.out, "");
    // Unlike a bad option, this is reported as a panic of the main thread. The thread id varies,
    // so standard error is normalised here. The location is given as a file and the start of the
    // call, so rewording that call in run_plan.cpp affects this test.
    EXPECT_EQ(normalised(result.err),
              "\nthread 'main' (<tid>) panicked at " +
                  call_location("src/runner/settings/run_plan.cpp", "raise_failure(\"TOV_TEST_THREADS") +
                  ":\nTOV_TEST_THREADS is `" + value + "`, should be a positive integer.\n" +
                  stack_trace_note);
    EXPECT_EQ(result.exit_status, failure_status);
  }
  // A value that is not UTF-8 counts as unset.
  const ChildResult unset = run_child(self_check, {.environment = {{"TOV_TEST_THREADS", "\xff"}}});
  EXPECT_EQ(normalised(unset.out), passing_report);
}

// The thread count caps how many checks run at once, whatever its size: a
// count far past what could ever run makes the same report as one thread,
// from the option and from the variable, in every way of running checks.
TEST(CommandLineEndToEnd, AnyPositiveThreadCountRunsAsOneThreadDoes) {
  // One way of running checks: the program, the arguments that pick a check and the environment
  // that picks the mode. The thread count is left out because the run helper adds it.
  struct Way {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
  };
  const std::string isolation_fixture = TOV_ISOLATION_FIXTURE;
  const std::map<std::string, std::string> isolated{{"TOV_TEST_ISOLATION", "process"}};
  const std::vector<Way> ways{
      {"a thread per check", self_check, {}, {}},
      {"a child process per check", self_check, {}, isolated},
      {"reused workers", fixture, {"--exact", "fixture::passes"}, {{"FIXTURE_REUSE_WORKERS", "1"}}},
      {"a check expected to end its process", isolation_fixture,
       {"--exact", "isolated::exits_with_3"}, {}},
      {"a check expected to end its process, isolated", isolation_fixture,
       {"--exact", "isolated::exits_with_3"}, isolated},
  };
  const auto run = [](const Way& way, const std::string& threads, bool from_the_option) {
    // The child is built afresh from the way's settings, so a count never carries over to the next
    // run. The 60 s limit keeps a child that hangs from holding up the whole suite.
    ChildRun child{.arguments = way.arguments, .environment = way.environment, .kill_after = 60s};
    if (from_the_option) {
      child.arguments.insert(child.arguments.end(), {"--test-threads", threads});
    } else {
      child.environment["TOV_TEST_THREADS"] = threads;
    }
    return run_child(way.program, child);
  };
  for (const Way& way : ways) {
    // The one-thread run is the reference for the six runs that follow. ASSERT leaves the test if
    // it fails, since comparing against a broken reference would prove nothing.
    const ChildResult one = run(way, "1", true);
    ASSERT_EQ(one.exit_status, 0) << way.name << "\n" << one.out << one.err;
    // The first count is the largest 64-bit value. 4294967296 is 2^32 and would become 0 if cut to
    // 32 bits; 4000000000 fits an unsigned 32-bit number but not a signed one, whose maximum is
    // 2147483647.
    for (const std::string threads : {"18446744073709551615", "4294967296", "4000000000"}) {
      for (const bool from_the_option : {true, false}) {
        SCOPED_TRACE(way.name + ", " + (from_the_option ? "--test-threads " : "TOV_TEST_THREADS=") +
                     threads);
        const ChildResult result = run(way, threads, from_the_option);
        EXPECT_EQ(normalised(result.out), normalised(one.out));
        EXPECT_EQ(result.err, one.err);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.signal, 0);
      }
    }
  }
}

using Settings = TemporaryDirectory;

// The runner's own variables that take a value refuse a bad one with one
// error line naming it, before any report and before any file is made, in
// the runner's process and in children alike.
TEST_F(Settings, AValuedVariableRefusesABadValueWithOneErrorLine) {
  // Each value must be bad for all four variables, because every pair is tried: "0" or "2" would
  // not do, as a time limit accepts both. "1.2345" has one decimal too many, and "1." has none
  // after its point.
  const std::vector<std::string> bad{"", "abc", "-1", "1e999", "nan", "inf",
                                     std::string(5000, '9'), "1s", "1.2345", "1.", "fork"};
  const std::map<std::string, std::string> should_be{
      {"TOV_TEST_ISOLATION", "`process` or `thread`"},
      {"TOV_TEST_TIMEOUT", "a number of seconds with at most three decimals, or 0 for no limit"},
      {"TOV_TEST_REPEAT", "a positive integer"},
      {"TOV_TEST_FAIL_FAST", "`0` or `1`"},
  };
  for (const auto& [variable, should] : should_be) {
    for (const std::string& value : bad) {
      for (const char* isolation : {"thread", "process"}) {
        // Cuts the label to 20 characters, so the value of 5000 digits does not flood the output.
        SCOPED_TRACE(variable + "=" + value.substr(0, 20) + ", " + isolation);
        // The XML report, the premature-exit file and the log all point into the temporary
        // directory, so the emptiness check below notices any of them being created.
        std::map<std::string, std::string> environment{
            {"XML_OUTPUT_FILE", path("run.xml")},
            {"TEST_PREMATURE_EXIT_FILE", path("premature")},
            {"TOV_TEST_ISOLATION", isolation}};
        // Must come after the map is built, so that a bad isolation value replaces the good one.
        // For that variable both rounds therefore run the same settings.
        environment[variable] = value;  // the isolation variable's bad value too
        const ChildResult result = run_child(
            self_check, {.arguments = {"--logfile", path("run.log")}, .environment = environment});
        EXPECT_EQ(result.out, "");
        // The deprecation warning has no newline, so the error continues on its line. The bad
        // value is quoted in full, even at 5000 digits.
        EXPECT_EQ(result.err, "warning: `--logfile` is deprecatederror: " + variable + " is `" +
                                  value + "`, should be " + should + "\n");
        EXPECT_EQ(result.exit_status, failure_status);
        EXPECT_TRUE(std::filesystem::is_empty(directory_));
      }
    }
  }
  // Either mode said aloud, a time limit of 0, one repetition and either
  // value of the stop on a passing run, run as without them.
  for (const auto& [variable, value] : std::vector<std::pair<std::string, std::string>>{
           {"TOV_TEST_ISOLATION", "thread"}, {"TOV_TEST_ISOLATION", "process"},
           {"TOV_TEST_TIMEOUT", "0"}, {"TOV_TEST_REPEAT", "1"}, {"TOV_TEST_FAIL_FAST", "0"},
           {"TOV_TEST_FAIL_FAST", "1"}}) {
    const ChildResult result = run_child(self_check, {.environment = {{variable, value}}});
    EXPECT_EQ(normalised(result.out), passing_report) << variable << "=" << value;
    EXPECT_EQ(result.err, "");
  }
}

// A time limit of 0 is none: a check that takes its time is not ended.
TEST(CommandLineEndToEnd, ATimeLimitOfZeroLetsACheckTakeItsTime) {
  // The check sleeps for 300 ms, so a limit of 0 taken literally would end it before it could
  // report ok. The 60 s limit belongs to the test, not to the runner.
  const ChildResult result = run_child(
      TOV_FAULT_FIXTURE, {.arguments = {"--exact", "faults::sleeps_300_ms"},
                          .environment = {{"TOV_TEST_ISOLATION", "process"}, {"TOV_TEST_TIMEOUT", "0"}},
                          .kill_after = 60s});
  EXPECT_EQ(result.exit_status, 0) << result.out;
  EXPECT_NE(result.out.find("test faults::sleeps_300_ms ... ok\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

using LogFile = TemporaryDirectory;

// Ends without a newline, so whatever is written next to standard error follows on the same line.
constexpr std::string_view deprecation = "warning: `--logfile` is deprecated";

TEST_F(LogFile, RunLogsOneLinePerResultAfterEmptyingTheFile) {
  {
    // Old contents tell emptying apart from appending: the log must end up with the new line
    // alone.
    std::ofstream old(path("run.log"));
    old << "old contents\n";
  }
  const ChildResult result = run_child(self_check, {.arguments = {"--logfile", path("run.log")}});
  EXPECT_EQ(normalised(result.out), passing_report);
  EXPECT_EQ(result.err, deprecation);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(file_contents(path("run.log")), "ok " + check_name + "\n");

  // The joined `--logfile=` form is covered here, with a file that does not exist yet.
  const ChildResult bench =
      run_child(self_check, {.arguments = {"--bench", "--logfile=" + path("bench.log")}});
  EXPECT_EQ(file_contents(path("bench.log")), "ignored " + check_name + "\n");
}

// A listing has no results, so the log says "test" before the name where a run says "ok" or
// "ignored". Standard output is the same as without a log.
TEST_F(LogFile, ListingLogsEachListedCheck) {
  const ChildResult result =
      run_child(self_check, {.arguments = {"--list", "--logfile", path("list.log")}});
  EXPECT_EQ(result.out, check_name + ": test\n\n1 test, 0 benchmarks\n");
  EXPECT_EQ(file_contents(path("list.log")), "test " + check_name + "\n");
}

TEST_F(LogFile, LogThatCannotBeCreatedEndsTheProcessAfterTheWarning) {
  // The parent folder is never made, so creating the log fails with error 2, no such file. A run
  // and a listing word that failure differently, and only the run names the path.
  const std::string missing = path("no-such-folder/run.log");
  const ChildResult run = run_child(self_check, {.arguments = {"--logfile", missing}});
  EXPECT_EQ(run.out, "");
  // Appended piece by piece: GCC 12 misreads the bounds of a long chain of +.
  const std::string run_error = std::string(deprecation)
                                    .append("error: cannot write the log file `")
                                    .append(missing)
                                    .append("`: No such file or directory (os error 2)\n");
  EXPECT_EQ(run.err, run_error);
  EXPECT_EQ(run.exit_status, failure_status);

  const ChildResult listing = run_child(self_check, {.arguments = {"--list", "--logfile", missing}});
  EXPECT_EQ(listing.out, "");
  EXPECT_EQ(listing.err,
            std::string(deprecation)
                .append("error: io error when listing tests: No such file or directory (os error 2)\n"));
  EXPECT_EQ(listing.exit_status, failure_status);
}

// Opening the log empties it, so settings have to be judged first; otherwise a mistyped thread
// count would cost the user the previous log.
TEST_F(LogFile, ThreadCountVariableIsCheckedBeforeTheLogIsCreated) {
  const ChildResult result =
      run_child(self_check, {.arguments = {"--logfile", path("run.log")},
                             .environment = {{"TOV_TEST_THREADS", "0"}}});
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_FALSE(std::filesystem::exists(path("run.log")));
}

}  // namespace
}  // namespace tov::testing
