// Endings a run must report as they happened, and printed lines that must
// arrive whole and in their place: CTest's verdict on the exit status, forked
// children, threads left behind, helpers that fail during or after their
// check, pthread_exit, checks only built, lines on every stream, C stdio,
// terminal descriptions that are not files, a CPU-time limit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/programs.hpp"
#include "support/source_text.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

const std::string fault_fixture = TOV_FAULT_FIXTURE;
const std::string c_stdio_fixture = TOV_C_STDIO_FIXTURE;
const std::string leaking_fixture = TOV_LEAKING_FIXTURE;

ChildResult run_faults(std::vector<std::string> arguments, ChildRun run = {}) {
  run.arguments = std::move(arguments);
  if (!run.kill_after) run.kill_after = 60s;
  return run_child(fault_fixture, run);
}

constexpr int fault_checks = 36;

std::string filtered_out(int selected) {
  return std::to_string(fault_checks - selected) + " filtered out";
}

std::string passing_alone(const std::string& check) {
  return "\nrunning 1 test\ntest " + check + " ... ok\n" +
         summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; " + filtered_out(1));
}

// A thread per check and reused workers, each at one and at two threads.
struct Mode {
  std::string name;
  std::map<std::string, std::string> environment;
  std::string threads;
};
const std::vector<Mode> every_mode{{"a thread per check", {}, "1"},
                                   {"a thread per check", {}, "2"},
                                   {"reused workers", {{"FAULT_REUSE_WORKERS", "1"}}, "1"},
                                   {"reused workers", {{"FAULT_REUSE_WORKERS", "1"}}, "2"}};

// The ways a helper's check runs: those of every_mode, and each check in a
// child process of its own, at one and at two at once.
const std::vector<Mode> helper_modes = [] {
  std::vector<Mode> modes = every_mode;
  for (const std::string threads : {"1", "2"}) {
    modes.push_back({"child processes", {{"TOV_TEST_ISOLATION", "process"}}, threads});
  }
  return modes;
}();

// A report of result lines alone: exactly so one at a time; with more
// threads, in the order the checks ended.
void expect_report(const std::string& out, const Mode& mode,
                   const std::vector<std::string>& result_lines, const std::string& summary_line) {
  std::string expected = "\nrunning " + std::to_string(result_lines.size()) + " tests\n";
  for (const std::string& line : result_lines) {
    expected += line;
    EXPECT_NE(out.find(line), std::string::npos) << out;
  }
  expected += summary_line;
  if (mode.threads == "1") {
    EXPECT_EQ(out, expected);
  }
  EXPECT_EQ(out.size(), expected.size()) << out;
  EXPECT_TRUE(out.ends_with(summary_line)) << out;
}

// The report of a failed `check_less(left, right)` raised on a thread named
// `thread`, the process's first.
std::string less_report(const std::string& thread, const std::string& call, int left, int right) {
  return "\nthread '" + thread + "' (<tid>) panicked at " +
         call_location("tests/fixture/fault_checks.cpp", call) +
         ":\nassertion `left < right` failed\n  left: " + std::to_string(left) +
         "\n right: " + std::to_string(right) + "\n" + stack_trace_note;
}

std::map<std::string, std::string> path_only() {
  const char* const path = std::getenv("PATH");
  return {{"PATH", path != nullptr ? path : "/usr/bin:/bin"}};
}

using CTestVerdict = TemporaryDirectory;

// A status chosen after the summary (a leak report's, a static destructor's)
// fails the test though the summary says ok.
TEST_F(CTestVerdict, ATestPassesOnlyOnTheSummaryAndTheStatusTogether) {
  if (leaking_fixture.empty()) GTEST_SKIP() << "AddressSanitizer cannot join this build";
  std::ofstream testfile(path("CTestTestfile.cmake"));
  for (const auto& [program, failing] :
       {std::pair{fault_fixture, "faults::prints_4000_lines_then_fails"},
        std::pair{leaking_fixture, ""}}) {
    const std::string output = path(std::filesystem::path(program).filename().string() + ".cmake");
    const ChildResult discovered = run_child(
        TOV_CMAKE_COMMAND,
        {.arguments = {"-D", "EXECUTABLE=" + program, "-D", "OUTPUT=" + output, "-D",
                       "TIMEOUT=30", "-D", std::string("EXPECTED_TO_FAIL=") + failing, "-P",
                       TOV_DISCOVERY_SCRIPT},
         .environment = path_only()});
    ASSERT_EQ(discovered.exit_status, 0) << discovered.err;
    testfile << "include(\"" << output << "\")\n";
  }
  testfile.close();
  const ChildResult ctest = run_child(
      TOV_CTEST_COMMAND,
      {.arguments = {"--test-dir", directory_.string(), "-R",
                     "^(faults::(passes|destructor_exits_with_3|prints_4000_lines_then_fails|"
                     "skips_at_run_time)|"
                     "leaky::leaks)$"},
       .environment = path_only()});
  const auto verdict = [&](const std::string& check) { return ctest_verdict(ctest.out, check); };
  EXPECT_EQ(verdict("faults::passes"), "passed") << ctest.out;
  EXPECT_EQ(verdict("faults::prints_4000_lines_then_fails"), "passed") << ctest.out;
  EXPECT_EQ(verdict("faults::destructor_exits_with_3"), "failed") << ctest.out;
  EXPECT_EQ(verdict("faults::skips_at_run_time"), "skipped") << ctest.out;
  EXPECT_EQ(verdict("leaky::leaks"), "failed") << ctest.out;
}

TEST(ExitGuard, AForkedChildsExitKeepsItsStatusAndPrintsNothing) {
  for (const std::string check : {"faults::child_calls_exit", "faults::child_calls_quick_exit"}) {
    SCOPED_TRACE(check);
    // A forked child keeps one thread: LeakSanitizer, where the build has it,
    // would take what the others hold for leaks when the child exits.
    const ChildResult result =
        run_faults({"--exact", check}, {.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}}});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(normalised(result.out), passing_alone(check));
  }
}

// The child's end is its check's end: its failure is its status and its
// report on standard error, its return status 0; it never runs a check of
// the parent's, nor hangs on a reused worker's queue; terminated, it ends by
// the signal without the run's notice.
TEST(ForkedChild, TheChildEndsWithItsCheckAndNoCheckRunsTwice) {
  std::vector<std::string> checks{"faults::child_raises_failure", "faults::child_returns",
                                  "faults::passes"};
#if !defined(__SANITIZE_THREAD__)
  // ThreadSanitizer never delivers SIGTERM to a child that a threaded
  // program forked, so that child would wait for ever.
  checks.insert(checks.begin(), "faults::child_is_terminated");
#endif
  std::vector<std::string> lines;
  for (const std::string& check : checks) lines.push_back("test " + check + " ... ok\n");
  const int count = static_cast<int>(checks.size());
  for (const Mode& mode : every_mode) {
    SCOPED_TRACE(mode.name + ", " + mode.threads + " threads");
    std::vector<std::string> arguments{"--test-threads", mode.threads, "--exact"};
    arguments.insert(arguments.end(), checks.begin(), checks.end());
    const ChildResult result =
        run_faults(arguments, {.environment = mode.environment, .kill_after = 20s});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(normalised(result.err),
              less_report("faults::child_raises_failure", "check_less(3, 1)", 3, 1));
    expect_report(normalised(result.out), mode, lines,
                  summary("ok", std::to_string(count) + " passed; 0 failed; 0 ignored; 0 measured; " +
                                    filtered_out(count)));
  }
}

using HelperFailure = TemporaryDirectory;

// A helper's failure fails its check, with its report, named after the
// check, in the check's failure section, though nothing joined it but its
// destructor.
TEST_F(HelperFailure, AFailureOnAHelperFailsItsCheck) {
  for (const Mode& mode : helper_modes) {
    SCOPED_TRACE(mode.name + ", " + mode.threads + " threads");
    const ChildResult result =
        run_faults({"--test-threads", mode.threads, "--exact", "faults::helper_fails"},
                   {.environment = mode.environment});
    EXPECT_EQ(result.exit_status, failure_status);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(normalised(result.out),
              "\nrunning 1 test\ntest faults::helper_fails ... FAILED\n\nfailures:\n\n"
              "---- faults::helper_fails stdout ----\n" +
                  less_report("faults::helper_fails", "check_less(4, 2)", 4, 2) +
                  "\n\nfailures:\n    faults::helper_fails\n" +
                  summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; " +
                                        filtered_out(1)));
  }
}

// A helper left running prints and fails after its check passed, while
// another check runs, which lets it go and returns once it has failed: its
// report goes to standard error, what it printed to standard output
// uncaptured, and the run fails; in a child process, which waits for it,
// as in the runner's.
TEST_F(HelperFailure, AFailureAfterItsCheckEndedFailsTheRunAndItsOutputIsKept) {
  for (const char* const fifo : {"go", "done"}) {
    ASSERT_EQ(::mkfifo(path(fifo).c_str(), 0600), 0) << fifo;
  }
  for (Mode mode : helper_modes) {
    // One at a time, the check that lets the helper go starts only once the
    // helper's check has ended, however slow the machine.
    if (mode.threads != "1") continue;
    SCOPED_TRACE(mode.name + ", " + mode.threads + " threads");
    mode.environment["FAULT_HANDSHAKE"] = directory_.string();
    const ChildResult result =
        run_faults({"--test-threads", mode.threads, "--exact", "faults::leaves_helper_that_fails",
                    "faults::lets_left_helper_fail"},
                   {.environment = mode.environment, .kill_after = 20s});
    EXPECT_EQ(result.exit_status, failure_status);
    EXPECT_EQ(normalised(result.err),
              less_report("faults::leaves_helper_that_fails", "check_less(5, 3)", 5, 3));
    // The second check's line is open as the helper prints.
    EXPECT_EQ(normalised(result.out),
              "\nrunning 2 tests\ntest faults::leaves_helper_that_fails ... ok\n"
              "test faults::lets_left_helper_fail ... printed after its check\nok\n" +
                  summary("FAILED", "2 passed; 0 failed; 0 ignored; 0 measured; " +
                                        filtered_out(2)));
  }
}

// A helper left running that passes is waited for: it has written its file
// once the run has ended, which passes.
TEST_F(HelperFailure, AHelperThatOutlivesItsCheckAndPassesIsWaitedFor) {
  int run = 0;
  for (Mode mode : helper_modes) {
    SCOPED_TRACE(mode.name + ", " + mode.threads + " threads");
    const std::string file = path("written-" + std::to_string(++run));
    mode.environment["FAULT_LEFT_FILE"] = file;
    const ChildResult result =
        run_faults({"--test-threads", mode.threads, "--exact", "faults::leaves_helper_that_passes"},
                   {.environment = mode.environment});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(normalised(result.out), passing_alone("faults::leaves_helper_that_passes"));
    EXPECT_EQ(file_contents(file), "written by the helper\n");
  }
}

// In a child process, which waits for the helpers its check left, a
// helper still running at the time limit is ended with the child's group:
// its check's result stands, the run is not failed for it, and a note says
// so. One that ends the child with a status other than 0 fails the run, as
// a failure outside any check, and a note says how.
TEST_F(HelperFailure, AChildEndedWhileItsHelpersRanIsNotedAfterItsCheck) {
  for (const char* const fifo : {"go", "done"}) {
    ASSERT_EQ(::mkfifo(path(fifo).c_str(), 0600), 0) << fifo;
  }
  // Only the helper that never ends reaches its limit. The helper that
  // exits is let go by the other check, so they run one at a time: that
  // check starts only once the helper's has ended, however slow the machine.
  const struct {
    std::string left, other, time_limit;
    int status;
    std::string note;
    std::vector<std::string> thread_counts;
  } cases[] = {
      {"faults::leaves_endless_helper", "faults::passes", "1", 0,
       "note: test `faults::leaves_endless_helper` returned, but helper threads it left were "
       "still running after 1 s: its process was killed\n",
       {"1", "2"}},
      {"faults::leaves_helper_that_exits", "faults::lets_left_helper_fail", "60", failure_status,
       "note: test `faults::leaves_helper_that_exits` returned, then its process exited with "
       "status 3\n",
       {"1"}},
  };
  for (const auto& [left, other, time_limit, status, note, thread_counts] : cases) {
    for (const std::string& threads : thread_counts) {
      SCOPED_TRACE(left + ", " + threads + " threads");
      const ChildResult result =
          run_faults({"--test-threads", threads, "--exact", left, other},
                     {.environment = {{"TOV_TEST_ISOLATION", "process"},
                                      {"TOV_TEST_TIMEOUT", time_limit},
                                      {"FAULT_HANDSHAKE", directory_.string()}}});
      EXPECT_EQ(result.exit_status, status);
      EXPECT_EQ(result.err, note);
      expect_report(normalised(result.out), {"", {}, threads},
                    {"test " + left + " ... ok\n", "test " + other + " ... ok\n"},
                    summary(status == 0 ? "ok" : "FAILED",
                            "2 passed; 0 failed; 0 ignored; 0 measured; " + filtered_out(2)));
    }
  }
}

// Bodies that would fail the run or abort it are never called.
TEST(OnlyBuilt, ChecksOnlyBuiltAreAnnouncedAndCountedPassedWithoutRunning) {
  for (const Mode& mode : every_mode) {
    SCOPED_TRACE(mode.name + ", " + mode.threads + " threads");
    const ChildResult result = run_faults(
        {"--test-threads", mode.threads, "--exact", "faults::must_not_build", "faults::only_built"},
        {.environment = mode.environment});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    expect_report(normalised(result.out), mode,
                  {"test faults::must_not_build - compile fail ... ok\n",
                   "test faults::only_built - compile ... ok\n"},
                  summary("ok", "2 passed; 0 failed; 0 ignored; 0 measured; " + filtered_out(2)));
  }
}

// Each failed expectation is reported where it was raised, with the context
// it was raised in (a helper's included), and the check goes on to its end,
// then fails without a note: an expectation's failure was not caught. One
// inside check_raises_failure is that assertion's.
TEST(KeepGoing, EveryFailedExpectationIsReportedWithItsContextAndTheCheckGoesOn) {
  const std::string file = "tests/fixture/fault_checks.cpp";
  const auto report = [&](const std::string& where, const std::string& message,
                          const std::string& context) {
    return "\nthread 'faults::keeps_going_with_context' (<tid>) panicked at " + where + ":\n" +
           message + "\ncontext: layout AmpA8 rows 16\n" + context;
  };
  const TextPosition expect_that = position_in_source(file, "TOV_EXPECT_THAT(2 + 2");
  const ChildResult result = run_faults({"--exact", "faults::keeps_going_with_context"});
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(
      normalised(result.out),
      "\nrunning 1 test\ntest faults::keeps_going_with_context ... FAILED\n\nfailures:\n\n"
      "---- faults::keeps_going_with_context stdout ----\n" +
          report(call_location(file, "expect_equal(1, 2)"),
                 "assertion `left == right` failed\n  left: 1\n right: 2", stack_trace_note) +
          report(file + ":" + std::to_string(expect_that.line) + ":" +
                     std::to_string(expect_that.column),
                 "assertion failed: 2 + 2 == 5\n  left: 4\n right: 5", "context: index 3\n") +
          report(call_location(file, "expect_less(3, 1)"),
                 "assertion `left < right` failed\n  left: 3\n right: 1", "context: index 3\n") +
          "went on to the end\n\n\nfailures:\n    faults::keeps_going_with_context\n" +
          summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(1)));
}

// A fixture is set up before each body and torn down after it, also when
// the body failed; a failure in either part is the check's, its report
// saying which part raised it, and a failed set-up runs no body.
TEST(Fixtures, SetUpAndTearDownSurroundTheBodyAndTheirFailuresSayWhere) {
  const std::string file = "tests/fixture/fault_checks.cpp";
  const auto report = [&](const std::string& check, const std::string& call,
                          const std::string& message) {
    return "\nthread 'faults::" + check + "' (<tid>) panicked at " + call_location(file, call) +
           ":\n" + message + "\n";
  };
  const ChildResult result =
      run_faults({"--test-threads", "1", "--show-output", "--exact", "faults::fixture_body_fails",
                  "faults::fixture_passes", "faults::fixture_set_up_fails"});
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(normalised(result.out),
            "\nrunning 3 tests\ntest faults::fixture_body_fails ... FAILED\n"
            "test faults::fixture_passes ... ok\ntest faults::fixture_set_up_fails ... FAILED\n"
            "\nsuccesses:\n\n---- faults::fixture_passes stdout ----\nset up\ntorn down\n\n"
            "\nsuccesses:\n    faults::fixture_passes\n\nfailures:\n\n"
            "---- faults::fixture_body_fails stdout ----\nset up\n" +
                report("fixture_body_fails", "check_that(false, \"body done\")",
                       "assertion failed: body done") +
                stack_trace_note + "torn down\n" +
                report("fixture_body_fails", "expect_equal(dirty, false)",
                       "assertion `left == right` failed\n  left: true\n right: false\n"
                       "context: fixture tear-down") +
                "\n---- faults::fixture_set_up_fails stdout ----\n" +
                report("fixture_set_up_fails", "check_that(false, \"device present\")",
                       "assertion failed: device present\ncontext: fixture set-up") +
                "\n\nfailures:\n    faults::fixture_body_fails\n    faults::fixture_set_up_fails\n" +
                summary("FAILED", "1 passed; 2 failed; 0 ignored; 0 measured; " + filtered_out(3)));
}

// A fixture's part that throws what is not a check failure fails the check
// at its declaration, its report saying which part threw, as a check
// failure's would; a body that ends its thread still has its fixture torn
// down; a skip on a helper fails the check at the skip's call. The same in
// the runner's process and in a child per check.
TEST(Fixtures, PartsThatThrowOrEndTheirThreadAndSkipsOnHelpersAreReportedWhereTheyHappened) {
  const std::string file = "tests/fixture/fault_checks.cpp";
  const auto declared = [&](const std::string& check) {
    const TextPosition position = position_in_source(file, check + ", ");
    return file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
  };
  const auto failed = [](const std::string& check, const std::string& printed,
                         const std::string& at, const std::string& message) {
    return "---- faults::" + check + " stdout ----\n" + printed + "\nthread 'faults::" + check +
           "' (<tid>) panicked at " + at + ":\n" + message + "\n";
  };
  const struct {
    std::string check;
    std::string report;
  } cases[] = {
      {"fixture_set_up_throws",
       failed("fixture_set_up_throws", "", declared("fixture_set_up_throws"),
              "uncaught exception of type std::runtime_error: no device\n"
              "context: fixture set-up")},
      {"fixture_tear_down_throws",
       failed("fixture_tear_down_throws", "body ran\n", declared("fixture_tear_down_throws"),
              "uncaught exception of type std::runtime_error: still busy\n"
              "context: fixture tear-down")},
      {"fixture_body_calls_pthread_exit",
       failed("fixture_body_calls_pthread_exit", "set up\ntorn down\n",
              declared("fixture_body_calls_pthread_exit"),
              "the thread of `faults::fixture_body_calls_pthread_exit` exited (pthread_exit) "
              "before the check returned")},
      {"skips_on_a_helper",
       failed("skips_on_a_helper", "", call_location(file, "skip(\"not on a helper\")"),
              "uncaught exception of type tov::CheckSkipped")},
  };
  for (const std::string isolation : {"thread", "process"}) {
    for (const auto& each : cases) {
      SCOPED_TRACE(isolation + ": " + each.check);
      // A child whose one thread ends by pthread_exit ends by that
      // sanitizer's exit.
      if (thread_sanitized && isolation == "process" &&
          each.check == "fixture_body_calls_pthread_exit") {
        continue;
      }
      const ChildResult result =
          run_faults({"--exact", "faults::" + each.check},
                     {.environment = {{"TOV_TEST_ISOLATION", isolation}}});
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(normalised(result.out),
                "\nrunning 1 test\ntest faults::" + each.check + " ... FAILED\n\nfailures:\n\n" +
                    each.report + stack_trace_note + "\n\nfailures:\n    faults::" + each.check +
                    "\n" + summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; " +
                                                  filtered_out(1)));
    }
  }
}

// A check that skips itself is ignored with its reason in every format, and
// what it printed is dropped as a passing check's is.
TEST(Skip, ACheckThatSkipsItselfIsIgnoredWithItsReasonInEveryFormat) {
  const std::map<std::string, std::string> experimental{{"TOV_EXPERIMENTAL", "1"}};
  const std::string counts = "0 passed; 0 failed; 1 ignored; 0 measured; " + filtered_out(1);
  struct Case {
    std::vector<std::string> arguments;
    std::string out;  // normalised
  };
  const std::vector<Case> cases{
      {{"--test-threads", "1"},
       "\nrunning 1 test\ntest faults::skips_at_run_time ... ignored, no AVX-512 here\n" +
           summary("ok", counts)},
      {{"-q"},
       "\nrunning 1 test\ni" + summary("ok", counts) +
           "test: faults::skips_at_run_time, ignore_message: no AVX-512 here\n\n"},
      {{"--experimental", "--format", "json"},
       "{\"type\":\"suite\",\"event\":\"started\",\"test_count\":1}\n"
       "{\"type\":\"test\",\"event\":\"started\",\"name\":\"faults::skips_at_run_time\"}\n"
       "{\"type\":\"test\",\"name\":\"faults::skips_at_run_time\",\"event\":\"ignored\","
       "\"message\":\"no AVX-512 here\"}\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments.back());
    std::vector<std::string> arguments = test.arguments;
    arguments.insert(arguments.end(), {"--exact", "faults::skips_at_run_time"});
    const ChildResult result = run_faults(arguments, {.environment = experimental});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    const std::string out = normalised(result.out);
    EXPECT_EQ(out.substr(0, test.out.size()), test.out);
    if (test.arguments.front() != "--experimental") {
      EXPECT_EQ(out, test.out);
    }
  }
  const ChildResult junit =
      run_faults({"--experimental", "--format", "junit", "--exact", "faults::skips_at_run_time"},
                 {.environment = experimental});
  EXPECT_NE(junit.out.find("<skipped message=\"no AVX-512 here\"/>"), std::string::npos)
      << junit.out;
}

// The thread a passed check left behind exits while the runner, waiting on
// a slow reader, writes the failed check's report.
TEST(ExitGuard, AnExitWhileTheReportIsWrittenEndsWith101AfterWhatTheReportHad) {
  const ChildResult result =
      run_faults({"--test-threads", "1", "--exact", "faults::leaves_thread_that_exits",
                  "faults::prints_4000_lines_then_fails"},
                 {.read_delay = 1000ms});
  EXPECT_EQ(result.exit_status, failure_status);
  // A slow build may still be printing the failing check's lines by then.
  EXPECT_TRUE(result.err == "error: the process exited before the test run finished\n" ||
              result.err == "error: the process exited while tests were running: "
                            "faults::prints_4000_lines_then_fails\n")
      << result.err;
  const std::string results =
      "\nrunning 2 tests\ntest faults::leaves_thread_that_exits ... ok\n"
      "test faults::prints_4000_lines_then_fails ... FAILED\n";
  EXPECT_EQ(result.out.substr(0, results.size()), results);
}

TEST(ThreadExit, PthreadExitInACheckOrItsHelperFailsTheCheckWithAReportNamingIt) {
  struct Case {
    std::string check;
    std::string report;  // normalised
  };
  const std::vector<Case> cases{
      {"faults::calls_pthread_exit",
       "printed before exiting\n\nthread 'faults::calls_pthread_exit' (<tid>) panicked at "
       "tests/fixture/fault_checks.cpp:"},
      {"faults::calls_pthread_exit", "the thread of `faults::calls_pthread_exit` exited "
                                     "(pthread_exit) before the check returned\n"},
      {"faults::calls_pthread_exit_from_helper_thread",
       "\nthread 'faults::calls_pthread_exit_from_helper_thread' (<tid>) panicked at "
       "src/check_failure/helper_thread.cpp:"},
      {"faults::calls_pthread_exit_inside_check_throws",
       "the thread of `faults::calls_pthread_exit_inside_check_throws` exited "
       "(pthread_exit) before the check returned\n"},
      {"faults::calls_pthread_exit_from_helper_thread",
       "a helper thread of `faults::calls_pthread_exit_from_helper_thread` exited "
       "(pthread_exit) before the check returned\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.check);
    const ChildResult result = run_faults({"--exact", test.check});
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.exit_status, failure_status);
    const std::string out = normalised(result.out);
    EXPECT_NE(out.find("test " + test.check + " ... FAILED\n"), std::string::npos) << out;
    EXPECT_NE(out.find("---- " + test.check + " stdout ----\n"), std::string::npos) << out;
    EXPECT_NE(out.find(test.report), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with(
        summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; " + filtered_out(1))))
        << out;
  }
}

// The line a check had half printed when it aborted is written as it stands:
// no line end is added after it, and the report goes to standard error.
TEST(Abort, AHalfPrintedLineIsWrittenAsItStandsBeforeTheReport) {
  const std::string check = "faults::prints_unfinished_line_then_aborts";
  const ChildResult result = run_faults({"--ignored", "--exact", check, "--test-threads", "2"});
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(normalised(result.out), "\nrunning 1 test\nan unfinished line");
  const std::string err = normalised(result.err);
  EXPECT_TRUE(err.starts_with("\nthread '" + check + "' (<tid>) panicked at "
                              "src/check_failure/non_unwinding.cpp:"))
      << err;
  EXPECT_TRUE(err.ends_with(":\nuncaught exception of type std::runtime_error: cannot unwind\n" +
                            stack_trace_note + "thread caused non-unwinding panic. aborting.\n"))
      << err;
}

// With no memory left for the report's text, the abort still tells why, on
// lines of its own.
TEST(Abort, WithNoMemoryLeftTheMessageStandsOnALineOfItsOwn) {
  const ChildResult result =
      run_faults({"--ignored", "--exact", "faults::aborts_without_memory", "--test-threads", "2"});
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(normalised(result.out), "\nrunning 1 test\n");
  EXPECT_EQ(result.err,
            "\nuncaught exception (no memory left to describe it)\n"
            "thread caused non-unwinding panic. aborting.\n");
}

// A check's pthread_exit ends the reused worker it ran on: it fails as on a
// thread of its own, and the checks after it still run, on a worker started
// in its place (twice in a row, one thread). One thread at a time the report
// is the same as with a thread per check.
TEST(ThreadExit, OnReusedWorkersTheCheckFailsAndTheChecksAfterItRun) {
  const std::vector<std::string> checks{"faults::calls_pthread_exit",
                                        "faults::calls_pthread_exit_inside_check_throws",
                                        "faults::passes"};
  const std::map<std::string, std::string> reused{{"FAULT_REUSE_WORKERS", "1"}};
  for (const std::string threads : {"1", "2"}) {
    SCOPED_TRACE(threads + " threads");
    std::vector<std::string> arguments{"--test-threads", threads, "--exact"};
    arguments.insert(arguments.end(), checks.begin(), checks.end());
    const ChildResult result = run_faults(arguments, {.environment = reused});
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.exit_status, failure_status);
    const std::string out = normalised(result.out);
    EXPECT_NE(out.find("test faults::calls_pthread_exit ... FAILED\n"), std::string::npos) << out;
    EXPECT_NE(out.find("test faults::calls_pthread_exit_inside_check_throws ... FAILED\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("test faults::passes ... ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("the thread of `faults::calls_pthread_exit` exited (pthread_exit) "
                       "before the check returned\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(out.ends_with(
        summary("FAILED", "1 passed; 2 failed; 0 ignored; 0 measured; " + filtered_out(3))))
        << out;
    if (threads == "1") {
      EXPECT_EQ(out, normalised(run_faults(arguments).out));
    }
  }
}

// Five threads print 2000 lines each, each line in five pieces, to one
// stream, all at once; std::cerr flushes after every piece.
TEST(WholeLines, EveryLineOfEveryThreadArrivesWholeOnEveryStream) {
  for (const std::string stream : {"cout", "cerr", "clog"}) {
    SCOPED_TRACE(stream);
    const std::string check = "faults::lines_in_pieces_on_" + stream;
    const ChildResult result = run_faults({"--show-output", "--exact", check});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string start = "---- " + check + " stdout ----\n";
    const std::size_t block = result.out.find(start);
    ASSERT_NE(block, std::string::npos) << result.out;
    const std::size_t begin = block + start.size();
    std::istringstream lines(result.out.substr(begin, result.out.find("\n\n", begin) - begin));
    std::array<int, 5> next{};
    int whole = 0;
    const std::regex line_form("thread ([0-4]) line ([0-9]+)");
    for (std::string line; std::getline(lines, line);) {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(line, parts, line_form)) << "a line cut: " << line;
      const auto thread = static_cast<std::size_t>(std::stoi(parts[1]));
      ASSERT_EQ(std::stoi(parts[2]), next[thread]) << line;
      ++next[thread];
      ++whole;
    }
    EXPECT_EQ(whole, 10000);
  }
}

// What C stdio printed, uncaptured, comes before the summary and the
// document, and survives every ending.
TEST(CStdio, OutputIsNeverLostNorAfterTheSummaryWhateverEndsTheRun) {
  const std::string main_text = "printed by main before the run\n";
  const std::string check_text = "printed by the check\n";
  struct Case {
    std::string how;
    ChildRun run;
    int status;
    int signal;
    std::string err_start;
    std::string out;  // normalised; "<document>" stands for a JUnit document
  };
  const std::map<std::string, std::string> experimental{{"TOV_EXPERIMENTAL", "1"}};
  const std::vector<Case> cases{
      {"a passing check",
       {.arguments = {"--test-threads", "1", "--exact", "c_stdio::prints_then_passes"}},
       0,
       0,
       "",
       main_text + "\nrunning 1 test\ntest c_stdio::prints_then_passes ... " + check_text +
           "ok\n" + summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out")},
      {"a JUnit document",
       {.arguments = {"--experimental", "--format", "junit", "--exact",
                      "c_stdio::prints_then_passes"},
        .environment = experimental},
       0,
       0,
       "",
       main_text + check_text + "<document>"},
      {"exit() in a check",
       {.arguments = {"--exact", "c_stdio::prints_then_exits"}},
       failure_status,
       0,
       "error: the process exited while tests were running: c_stdio::prints_then_exits\n",
       main_text + "\nrunning 1 test\n" + check_text},
      {"a failure that cannot unwind",
       {.arguments = {"--exact", "c_stdio::prints_then_fails_where_it_cannot_unwind"}},
       -1,
       SIGABRT,
       "\nthread 'c_stdio::prints_then_fails_where_it_cannot_unwind' (",
       main_text + "\nrunning 1 test\n" + check_text},
      {"an unknown option", {.arguments = {"--frobnicate"}}, failure_status, 0,
       "error: Unrecognized option: 'frobnicate'\n", main_text},
      {"a bad thread count",
       {.environment = {{"TOV_TEST_THREADS", "many"}}},
       failure_status,
       0,
       "\nthread 'main' (",
       main_text},
  };
  for (Case test : cases) {
    SCOPED_TRACE(test.how);
    test.run.kill_after = 60s;
    const ChildResult result = run_child(c_stdio_fixture, test.run);
    EXPECT_EQ(result.exit_status, test.status);
    EXPECT_EQ(result.signal, test.signal);
    EXPECT_TRUE(result.err.starts_with(test.err_start)) << result.err;
    std::string out = normalised(result.out);
    // The abort then writes out what the failing thread captured.
    if (test.signal != 0) out = out.substr(0, test.out.size());
    const std::size_t document = out.find("<?xml");
    if (document != std::string::npos && out.ends_with("</testsuites>\n")) {
      out.replace(document, std::string::npos, "<document>");
    }
    EXPECT_EQ(out, test.out);
  }
}

TEST(CStdio, OneThreadsPrintfAndCoutLinesKeepTheirOrderWithoutCapture) {
  const ChildResult result =
      run_faults({"--no-capture", "--exact", "faults::prints_with_printf_and_cout"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::string expected;
  for (int line = 0; line < 100; ++line) {
    expected += "printf " + std::to_string(line) + "\ncout " + std::to_string(line) + "\n";
  }
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
}

using TerminalFiles = TemporaryDirectory;

// A FIFO where the terminal library would look for the description, with
// colour wanted on a pipe and on a terminal: plain words, no wait.
TEST_F(TerminalFiles, ADescriptionThatIsNotARegularFileGivesNoColourAndNoWait) {
  struct Place {
    std::string how;
    std::string fifo;  // under the test's folder
    std::map<std::string, std::string> environment;  // "{dir}" is the folder
  };
  const std::vector<Place> places{
      {"TERMINFO", "info/t/tov-fifo", {{"TERMINFO", "{dir}/info"}}},
      {"TERMINFO, hexadecimal folder", "info/74/tov-fifo", {{"TERMINFO", "{dir}/info"}}},
      {"TERMINFO_DIRS", "dirs/t/tov-fifo", {{"TERMINFO_DIRS", "{dir}/none:{dir}/dirs"}}},
      {"HOME, after a broken description in TERMINFO",
       "home/.terminfo/t/tov-fifo",
       {{"TERMINFO", "{dir}/broken"}, {"HOME", "{dir}/home"}}},
  };
  for (const Place& place : places) {
    const std::filesystem::path folder = directory_ / std::to_string(&place - places.data());
    const std::filesystem::path fifo = folder / place.fifo;
    std::filesystem::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(folder / "broken/t");
    std::ofstream(folder / "broken/t/tov-fifo") << "not a terminal description";
    std::map<std::string, std::string> environment{{"TERM", "tov-fifo"}};
    for (auto [name, value] : place.environment) {
      environment[name] = std::regex_replace(value, std::regex("\\{dir\\}"), folder.string());
    }
    for (const bool on_terminal : {false, true}) {
      SCOPED_TRACE(place.how + (on_terminal ? ", automatic on a terminal" : ", always"));
      const ChildResult result = run_child(
          self_check,
          {.arguments = on_terminal ? std::vector<std::string>{}
                                    : std::vector<std::string>{"--color", "always"},
           .environment = environment,
           .output = on_terminal ? OutputTarget::Terminal : OutputTarget::Pipe,
           .kill_after = 5s});
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(normalised(result.out), passing_report);
    }
  }
}

// Rounds without end for any machine (2^64 - 1 of them, each about 0.4
// seconds of CPU time here), so the limit is always reached; 10 seconds of
// it leave room for the first round on a machine many times slower or busy
// with other tests. Every line proven by then is kept whole.
TEST(LayoutToolLimits, ShapesUnderACpuTimeLimitKeepsTheLinesProvenAndNamesTheLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers make the sweep too slow for any line to be proven in time";
#endif
  const ChildResult result = run_child(
      layout_tool_program, {.arguments = {"shapes", "AmpA16", "--rounds", "18446744073709551615"},
                            .kill_after = 300s,
                            .limits = {{RLIMIT_CORE, 0}},
                            .soft_limits = {{RLIMIT_CPU, 10}},
                            .processors = 2});
  EXPECT_EQ(result.signal, SIGXCPU);
  EXPECT_EQ(result.err, "error: the CPU time limit (RLIMIT_CPU) was reached\n");
  const std::string line =
      "AmpA16: 96158 of 736972 shapes one-to-one: one row, or at most 4095 rows and a multiple of "
      "16 columns\n";
  ASSERT_FALSE(result.out.empty());
  std::string whole_lines;
  while (whole_lines.size() < result.out.size()) whole_lines += line;
  EXPECT_EQ(result.out, whole_lines);
}

}  // namespace
}  // namespace tov::testing
