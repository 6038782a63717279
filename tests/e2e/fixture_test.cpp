// The runner as the fixture program drives it: checks that fail, print,
// are ignored or marked, run long, abort or throw.

#include <gtest/gtest.h>

#include <csignal>

#include "e2e/programs.hpp"
#include "support/source_text.hpp"

namespace tov::testing {
namespace {

// This path goes word for word into the expected locations, so it has to match what a report shows
// once the output has been normalised.
const std::string fixture_source = "tests/fixture/runner_fixture_checks.cpp";

// Locations are looked up from the text of the call, so the expectations hold no line numbers that
// an edit to the fixture would put out of date. The text passed has to pick out one call, which is
// why callers include the start of the message.
std::string at(const std::string& call) { return call_location(fixture_source, call); }

// Where `name` stands in the fixture's source, as a descriptor's span starts.
std::string declared_at(const std::string& name) {
  // Used for an exception that no `raise_failure` call produced: the report can then only point at
  // the check itself, so the location is worked out from the declaration.
  const TextPosition position = position_in_source(fixture_source, name);
  return fixture_source + ":" + std::to_string(position.line) + ":" +
         std::to_string(position.column);
}

// The thread id differs from run to run, so the header holds the placeholder `<tid>` and compares
// equal only with text that has been through `normalised`. The leading newline is part of the
// report and separates it from whatever was printed before.
std::string report_header(const std::string& thread, const std::string& location) {
  return "\nthread '" + thread + "' (<tid>) panicked at " + location + ":\n";
}

ChildResult run_fixture(std::vector<std::string> arguments,
                        std::map<std::string, std::string> environment = {}) {
  return run_child(fixture, {.arguments = std::move(arguments), .environment = std::move(environment)});
}

TEST(Fixture, MarkersAndIgnoredChecksShowInTheirResultLines) {
  // Filters without `--exact` match part of a name: the five given here select six checks, because
  // `fixture::ignored` matches both the plain one and the one with a reason. One test thread keeps
  // the result lines in a fixed order.
  const ChildResult result =
      run_fixture({"--test-threads", "1", "fixture::build_only", "fixture::compile_fail",
                   "fixture::ignored", "fixture::passes", "fixture::should_fail_and_does"});
  // The fixture holds 23 checks, and each summary in these tests has to add up to that: here 4
  // passed, 2 ignored and 17 filtered out. Adding a check to the fixture changes the filtered
  // count in all of them.
  EXPECT_EQ(normalised(result.out),
            "\nrunning 6 tests\n"
            "test fixture::build_only - compile ... ok\n"
            "test fixture::compile_fail - compile fail ... ok\n"
            "test fixture::ignored_plain ... ignored\n"
            "test fixture::ignored_with_reason ... ignored, not today\n"
            "test fixture::passes ... ok\n"
            "test fixture::should_fail_and_does - should panic ... ok\n" +
                summary("ok", "4 passed; 0 failed; 2 ignored; 0 measured; 17 filtered out"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

TEST(Fixture, FailureSectionShowsEachFailedChecksCapturedOutput) {
  // Five filters select seven checks, since `fixture::prints` matches three. One of those passes,
  // so it has a result line but no section under the failures.
  const ChildResult result = run_fixture(
      {"--test-threads", "1", "fixture::fails_with_multiline_message", "fixture::prints",
       "fixture::returns_error_text", "fixture::should_fail_but_passes",
       "fixture::throws_foreign_exception"});
  // The stack trace note follows only the first report of the process, so later sections lack it.
  // Output from a thread that a check started is captured with the check's own and reported under
  // the check's name. Bytes that are not UTF-8 come out as U+FFFD, written EF BF BD; the space
  // after each escape matters, because a hex escape would swallow a following hex digit. Captured
  // text is followed by a blank line, while a bare `note:` line is not.
  const std::string expected =
      "\nrunning 7 tests\n"
      "test fixture::fails_with_multiline_message ... FAILED\n"
      "test fixture::prints_from_threads_then_fails ... FAILED\n"
      "test fixture::prints_invalid_utf8_then_fails ... FAILED\n"
      "test fixture::prints_then_passes ... ok\n"
      "test fixture::returns_error_text ... FAILED\n"
      "test fixture::should_fail_but_passes - should panic ... FAILED\n"
      "test fixture::throws_foreign_exception ... FAILED\n"
      "\nfailures:\n\n"
      "---- fixture::fails_with_multiline_message stdout ----\n" +
      report_header("fixture::fails_with_multiline_message", at("tov::raise_failure(\"first line")) +
      "first line\nsecond line\n" + stack_trace_note +
      "\n"
      "---- fixture::prints_from_threads_then_fails stdout ----\n"
      "from the check\nfrom a thread it started\nabout to fail\n" +
      report_header("fixture::prints_from_threads_then_fails",
                    at("tov::raise_failure(\"the started thread failed")) +
      "the started thread failed\nthe check saw its thread fail\n" +
      report_header("fixture::prints_from_threads_then_fails", at("tov::raise_failure(\"the check failed")) +
      "the check failed\n\n"
      "---- fixture::prints_invalid_utf8_then_fails stdout ----\n"
      "bad \xEF\xBF\xBD bytes \xEF\xBF\xBD here\n" +
      report_header("fixture::prints_invalid_utf8_then_fails", at("tov::raise_failure(\"failed after bad")) +
      "failed after bad bytes\n\n"
      "---- fixture::returns_error_text stdout ----\nnote: no such matrix\n"
      "---- fixture::should_fail_but_passes stdout ----\nnote: check did not fail as expected\n"
      "---- fixture::throws_foreign_exception stdout ----\n" +
      report_header("fixture::throws_foreign_exception", declared_at("throws_foreign_exception)")) +
      "uncaught exception of type std::runtime_error: disk on fire\n\n"
      "\nfailures:\n"
      "    fixture::fails_with_multiline_message\n"
      "    fixture::prints_from_threads_then_fails\n"
      "    fixture::prints_invalid_utf8_then_fails\n"
      "    fixture::returns_error_text\n"
      "    fixture::should_fail_but_passes\n"
      "    fixture::throws_foreign_exception\n" +
      summary("FAILED", "1 passed; 6 failed; 0 ignored; 0 measured; 16 filtered out");
  EXPECT_EQ(normalised(result.out), expected);
  // Text that checks print and their failure reports are both captured, so nothing may reach
  // standard error even though six checks failed.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, failure_status);
}

TEST(Fixture, FailingLayoutCheckGivesTheEighteenLineReport) {
  // A lone failing check has to give the same report whether checks run one at a time or
  // concurrently.
  for (const std::string threads : {"1", "2"}) {
    const ChildResult result = run_fixture(
        {"--test-threads", threads, "--exact", "tests::amp_block_layouts_are_bijections"});
    const std::string name = "tests::amp_block_layouts_are_bijections";
    // The location is in the header that calls `check_equal`, not in the fixture's source, so `at`
    // cannot be used here.
    EXPECT_EQ(normalised(result.out),
              "\nrunning 1 test\ntest " + name + " ... FAILED\n\nfailures:\n\n---- " + name +
                  " stdout ----\n" +
                  report_header(name, call_location("src/self_check/layout_bijection.hpp",
                                                    "tov::check_equal(")) +
                  "assertion `left == right` failed\n  left: 4095\n right: 4096\n" +
                  stack_trace_note + "\n\nfailures:\n    " + name + "\n" +
                  summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; 22 filtered out"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, failure_status);
  }
}

TEST(Fixture, WithoutCaptureOutputAndReportsGoStraightToTheStreams) {
  const ChildResult passing =
      run_fixture({"--no-capture", "--test-threads", "1", "--exact", "fixture::prints_then_passes"});
  // With one thread the name is printed before the check runs, so uncaptured output lands after
  // the dots and `ok` ends up on a line of its own.
  EXPECT_EQ(normalised(passing.out),
            "\nrunning 1 test\ntest fixture::prints_then_passes ... printed to standard output\nok\n" +
                summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out"));
  EXPECT_EQ(passing.err, "printed to standard error\n");

  // Here the environment variable turns capture off instead of the flag.
  const ChildResult failing = run_fixture(
      {"--exact", "fixture::fails_with_multiline_message"}, {{"TOV_TEST_NOCAPTURE", ""}});
  // The first failures heading has no section beneath it, because nothing was captured; the report
  // is expected on standard error instead.
  EXPECT_EQ(normalised(failing.out),
            "\nrunning 1 test\ntest fixture::fails_with_multiline_message ... FAILED\n"
            "\nfailures:\n\nfailures:\n    fixture::fails_with_multiline_message\n" +
                summary("FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; 22 filtered out"));
  EXPECT_EQ(normalised(failing.err),
            report_header("fixture::fails_with_multiline_message", at("tov::raise_failure(\"first line")) +
                "first line\nsecond line\n" + stack_trace_note);
  EXPECT_EQ(failing.exit_status, failure_status);
}

TEST(Fixture, ShowOutputShowsWhatPassedChecksPrinted) {
  const ChildResult result = run_fixture({"--show-output", "--exact", "fixture::prints_then_passes"});
  // Both streams are captured into one text in the order printed, so the standard error line also
  // appears under the `stdout` heading.
  EXPECT_EQ(normalised(result.out),
            "\nrunning 1 test\ntest fixture::prints_then_passes ... ok\n\nsuccesses:\n\n"
            "---- fixture::prints_then_passes stdout ----\n"
            "printed to standard output\nprinted to standard error\n\n"
            "\nsuccesses:\n    fixture::prints_then_passes\n" +
                summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out"));
}

// The streams are taken over only when the run starts; what the program
// printed before then must still come first, not when the process exits.
TEST(Fixture, WhatMainPrintedBeforeTheRunComesBeforeTheReport) {
  const ChildResult result = run_fixture({"--show-output", "--exact", "fixture::prints_then_passes"},
                                         {{"FIXTURE_PRINTS_FIRST", "1"}});
  // Apart from its first line, this is the same text as in the test above: the early output must
  // neither be lost nor end up in the check's captured section.
  EXPECT_EQ(normalised(result.out),
            "printed before the run\n"
            "\nrunning 1 test\ntest fixture::prints_then_passes ... ok\n\nsuccesses:\n\n"
            "---- fixture::prints_then_passes stdout ----\n"
            "printed to standard output\nprinted to standard error\n\n"
            "\nsuccesses:\n    fixture::prints_then_passes\n" +
                summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out"));
}

TEST(Fixture, LongRunningCheckIsWarnedAboutOnceWhenChecksRunConcurrently) {
  // Both runs share the result line and summary, so the warning is the only difference between
  // them. `--ignored` makes the check run, and it then counts as passed, not ignored.
  const std::string result_line = "test fixture::runs_long ... ok\n";
  const std::string tail = summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out");
  const ChildResult concurrent =
      run_fixture({"--ignored", "--exact", "fixture::runs_long", "--test-threads", "2"});
  // Comparing the whole output also rules out a second warning. The check has to last longer than
  // the one second named here, or the warning would not appear.
  EXPECT_EQ(normalised(concurrent.out),
            "\nrunning 1 test\ntest fixture::runs_long has been running for over 1 seconds\n" +
                result_line + tail);
  const ChildResult serial =
      run_fixture({"--ignored", "--exact", "fixture::runs_long", "--test-threads", "1"});
  EXPECT_EQ(normalised(serial.out), "\nrunning 1 test\n" + result_line + tail);
}

TEST(Fixture, FailureWhileUnwindingAbortsAfterFlushingTheCapturedOutput) {
  // With two threads the check's name is not printed ahead of its result, so the output has no
  // unfinished `test ...` line before the abort.
  const ChildResult result = run_fixture(
      {"--ignored", "--exact", "fixture::fails_while_unwinding", "--test-threads", "2"});
  const std::string name = "fixture::fails_while_unwinding";
  // The process dies before it can print a failures section, so the captured text and the first
  // report have to be written out at the moment of the abort.
  EXPECT_EQ(normalised(result.out), "\nrunning 1 test\nprinted before failing\n" +
                                        report_header(name, at("tov::raise_failure(\"first failure")) +
                                        "first failure\n" + stack_trace_note);
  // The second failure goes straight to standard error, without the note, which the first report
  // already carried.
  EXPECT_EQ(normalised(result.err),
            report_header(name, at("tov::raise_failure(\"second failure")) +
                "second failure, raised while unwinding\n"
                "thread caused non-unwinding panic. aborting.\n");
  // The child is ended by a signal, so the signal is checked here and not an exit status.
  EXPECT_EQ(result.signal, SIGABRT);
}

TEST(Fixture, FailureThatCannotLeaveANoexceptFunctionAbortsLikewise) {
  const ChildResult result = run_fixture(
      {"--ignored", "--exact", "fixture::fails_where_it_cannot_unwind", "--test-threads", "2"});
  // There is only one failure here, but its report appears twice under the same header: once with
  // the captured output and the note, and again on standard error just before the abort.
  const std::string header = report_header("fixture::fails_where_it_cannot_unwind",
                                           at("tov::raise_failure(\"failure that cannot unwind"));
  EXPECT_EQ(normalised(result.out), "\nrunning 1 test\nprinted before failing\n" + header +
                                        "failure that cannot unwind\n" + stack_trace_note);
  EXPECT_EQ(normalised(result.err), header +
                                        "failure that cannot unwind\n"
                                        "thread caused non-unwinding panic. aborting.\n");
  EXPECT_EQ(result.signal, SIGABRT);
}

// Eight threads fail at once with reports too long for one write, then the
// check fails: every report arrives whole, and only the first has the note.
TEST(Fixture, ConcurrentFailureReportsNeverInterleave) {
  const ChildResult result =
      run_fixture({"--ignored", "--no-capture", "--exact", "fixture::fails_on_many_threads"});
  std::string err = normalised(result.err);
  // The closing quote after the space is needed: without it the text would also match the call
  // whose message begins "failure that cannot unwind".
  const std::string location = at("tov::raise_failure(\"failure \"");
  // Threads may report in any order, so each pass accepts whichever thread's report comes next and
  // marks it here, which keeps one thread from being counted twice.
  std::vector<bool> seen(8, false);
  for (int report = 0; report < 8; ++report) {
    bool matched = false;
    for (std::size_t index = 0; index < 8 && !matched; ++index) {
      // The note belongs to whichever report comes first, so it depends on `report` and not on the
      // thread's `index`.
      const std::string block = report_header("fixture::fails_on_many_threads", location) + "failure " +
                                std::to_string(index) + " " + std::string(600, 'x') + "\n" +
                                (report == 0 ? stack_trace_note : "");
      // `rfind` with position 0 only tries the start of the text, so this is a prefix test. A
      // matched block is cut off, leaving the next report at the front; a single foreign character
      // inside a block makes every candidate fail.
      if (!seen[index] && err.rfind(block, 0) == 0) {
        seen[index] = matched = true;
        err.erase(0, block.size());
      }
    }
    // Stopping here matters, because later passes would start from the same broken text and fail
    // again. The message shows only the start of what is left.
    ASSERT_TRUE(matched) << "report " << report << " is not whole:\n" << err.substr(0, 800);
  }
  // After eight blocks are removed, the rest must be exactly the check's own report, so stray or
  // repeated text fails here too.
  EXPECT_EQ(err, report_header("fixture::fails_on_many_threads",
                               at("tov::raise_failure(std::to_string(failed)")) +
                     "8 of its threads failed\n");
}

TEST(Fixture, CheckRunsOnTheRunnerThreadWhenNoThreadCanBeMade) {
  // A stack no system can reserve: thread creation fails for lack of resources.
  const ChildResult result = run_fixture({"--exact", "fixture::fails_with_multiline_message"},
                                         {{"TOV_MIN_STACK", "1099511627776000"}});
  // The stack asked for is 1000 times 2^40 bytes, or 1000 TiB. The report names `main` instead of
  // the check, which shows that the check ran on the runner's own thread. Only this header is
  // searched for, not the whole output.
  EXPECT_NE(normalised(result.out).find(report_header("main", at("tov::raise_failure(\"first line"))),
            std::string::npos)
      << result.out;
  // The failure must still be caught and counted on that thread, ending in the usual failure
  // status and not a crash.
  EXPECT_EQ(result.exit_status, failure_status);
}

}  // namespace
}  // namespace tov::testing
