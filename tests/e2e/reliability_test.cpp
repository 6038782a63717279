// Faults the runner must survive: small stacks with stack traces, output
// errors while checks still run, stack sizes no system can honour, checks
// that overflow their stack or never return, and threads printing at once.

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "e2e/programs.hpp"

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

// Every run has a 60-second limit unless the caller gives another, so a runner that hangs ends in
// a failed expectation instead of blocking the suite.
ChildResult run_fixture(std::vector<std::string> arguments,
                        std::map<std::string, std::string> environment = {},
                        std::optional<std::chrono::milliseconds> kill_after = 60s) {
  return run_child(fixture, {.arguments = std::move(arguments),
                             .environment = std::move(environment),
                             .kill_after = kill_after});
}

// One selected check plus 22 filtered out makes 23 in the fixture, so adding or removing a check
// there changes the summary expected here.
TEST(Reliability, StackTraceOnASmallWorkerStackStillGivesTheReportAndSummary) {
  for (const std::string stack : {"16384", "1"}) {
    const ChildResult result =
        run_fixture({"--exact", "fixture::fails_with_multiline_message"},
                    {{"TOV_MIN_STACK", stack}, {"TOV_BACKTRACE", "1"}});
    SCOPED_TRACE(stack);
    // Tested apart from the exit status, since a worker that overflowed its small stack would end
    // the process by a signal.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, failure_status);
    // Only the heading of the stack trace is compared, directly after the message, because its
    // frames differ between builds.
    EXPECT_NE(result.out.find("first line\nsecond line\nstack backtrace:\n"), std::string::npos)
        << result.out;
    EXPECT_NE(normalised(result.out).find(summary("FAILED", "0 passed; 1 failed; 0 ignored; "
                                                            "0 measured; 22 filtered out")),
              std::string::npos)
        << result.out;
  }
}

TEST(Reliability, OutputErrorEndsTheRunAtOnceWhateverTheOtherChecksDo) {
  for (const std::string other : {"fixture::sleeps_ten_seconds", "fixture::never_returns"}) {
    // Writing to `/dev/full` fails with ENOSPC, error 28 on Linux. The second thread lets
    // `fixture::passes` finish, and so be logged, while the other check still holds its own
    // thread.
    const ChildResult result = run_fixture({"--include-ignored", "--test-threads", "2",
                                            "--logfile", "/dev/full", "--exact",
                                            "fixture::passes", other});
    SCOPED_TRACE(other);
    // The warning ends without a newline, so the error continues on its line.
    EXPECT_EQ(result.err,
              "warning: `--logfile` is deprecatederror: cannot write the log file `/dev/full`: "
              "No space left on device (os error 28)\n");
    EXPECT_EQ(result.exit_status, failure_status);
    // Half of the ten-second sleep, so a runner that waited for either check would miss it.
    EXPECT_LT(result.elapsed, 5s);
  }
}

TEST(Reliability, StackSizeTooLargeForAnySystemStillRunsAPassingCheck) {
  // These are 2^64 - 1, 2^64 - 4096 and 2^63. Rounding the first up to a 4096-byte page would wrap
  // to 0, the second is already a multiple of the page, and the third is one more than a signed
  // 64-bit integer holds.
  for (const std::string stack : {"18446744073709551615", "18446744073709547520",
                                  "9223372036854775808"}) {
    const ChildResult result = run_child(self_check, {.environment = {{"TOV_MIN_STACK", stack}}});
    SCOPED_TRACE(stack);
    EXPECT_EQ(normalised(result.out), passing_report);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

const std::map<std::string, std::string> reused_workers{{"FIXTURE_REUSE_WORKERS", "1"}};

// On a reused worker the overflowing check comes after another, so the
// worker must have been renamed and its guard kept.
TEST(Reliability, CheckThatOverflowsItsStackIsNamedAndAborts) {
#if defined(__SANITIZE_ADDRESS__)
  // Returns from the test body, so the loop below isn't reached in such a build.
  GTEST_SKIP() << "AddressSanitizer reports stack overflows itself";
#endif
  // The empty map is spelled out because a bare `{}` would leave the list's element type
  // undeduced.
  for (const auto& environment : {std::map<std::string, std::string>{}, reused_workers}) {
    SCOPED_TRACE(environment.empty() ? "a thread per check" : "reused workers");
    const ChildResult result =
        run_fixture({"--include-ignored", "--test-threads", "1", "--exact",
                     "fixture::ignored_plain", "fixture::overflows_its_stack"},
                    environment);
    // The output stops after the name, with neither result nor summary, so the name must have been
    // written out before the check began.
    EXPECT_EQ(result.out, "\nrunning 2 tests\ntest fixture::ignored_plain ... ok\n"
                          "test fixture::overflows_its_stack ... ");
    EXPECT_EQ(result.err,
              "\nthread 'fixture::overflows_its_stack' has overflowed its stack\n"
              "fatal runtime error: stack overflow, aborting\n");
    // SIGABRT shows that the overflow was handled and reported; an unhandled one would end in
    // SIGSEGV.
    EXPECT_EQ(result.signal, SIGABRT);
  }
}

// The check that never returns starts first, or last, when the runner may
// be waiting for nothing else.
TEST(Reliability, CheckThatNeverReturnsIsWarnedAboutWhileTheOthersAreReported) {
  const std::vector<std::vector<std::string>> orders{
      {"fixture::never_returns", "fixture::passes", "fixture::prints_then_passes"},
      {"fixture::ignored_plain", "fixture::ignored_with_reason", "fixture::never_returns"}};
  for (const auto& environment : {std::map<std::string, std::string>{}, reused_workers}) {
    for (const auto& checks : orders) {
      SCOPED_TRACE((environment.empty() ? "a thread per check, " : "reused workers, ") +
                   checks.front());
      std::vector<std::string> arguments{"--include-ignored", "--test-threads", "2", "--exact"};
      arguments.insert(arguments.end(), checks.begin(), checks.end());
      // Killed once the others are reported and the warning is written,
      // however long that takes on this machine.
      std::vector<std::string> reported{
          "test fixture::never_returns has been running for over 1 seconds\n"};
      // The first order, for example, awaits the warning and the `ok` lines of `fixture::passes`
      // and `fixture::prints_then_passes`; the check that never returns has no result line to wait
      // for.
      for (const std::string& name : checks) {
        if (name == "fixture::never_returns") continue;
        reported.push_back("test " + name + " ... ok\n");
      }
      const ChildResult result = run_child(
          fixture, {.arguments = arguments,
                    .environment = environment,
                    .kill_after = 60s,
                    .send_signal = ChildRun::Signal{SIGKILL, 0ms, reported}});
      EXPECT_EQ(result.signal, SIGKILL);
      EXPECT_TRUE(result.out.starts_with("\nrunning 3 tests\n")) << result.out;
      // Each line is looked for on its own, as two threads may finish in either order.
      for (const std::string& line : reported) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
      }
    }
  }
}

TEST(Reliability, LinesPrintedInPiecesByThreadsAtOnceArriveWhole) {
  const ChildResult result = run_fixture(
      {"--ignored", "--show-output", "--exact", "fixture::lines_in_pieces_from_two_threads"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const std::string start = "---- fixture::lines_in_pieces_from_two_threads stdout ----\n";
  const std::size_t block = result.out.find(start);
  ASSERT_NE(block, std::string::npos) << result.out;
  // The length runs from the heading's end to the next blank line: with `block` at 100, a
  // 59-character heading and the blank line at 1000, it is 1000 - 100 - 59 = 841. With no blank
  // line, the huge count is cut to the end of the output.
  std::istringstream lines(
      result.out.substr(block + start.size(), result.out.find("\n\n", block) - block - start.size()));
  // One counter per thread lets the two interleave freely while each keeps its own order: `check
  // 0`, `helper 0`, `check 1` is accepted, `check 0helper 0` is not.
  int next_check = 0;
  int next_helper = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line == "check " + std::to_string(next_check)) {
      ++next_check;
    } else if (line == "helper " + std::to_string(next_helper)) {
      ++next_helper;
    } else {
      // Also reached when a whole line is lost, repeated or out of order, such as `check 6` while
      // `next_check` is 5.
      FAIL() << "a line cut by another thread's: " << line;
    }
  }
  // Lines count from 0 to 299; the totals catch lines missing at the end, which the loop can't
  // notice.
  EXPECT_EQ(next_check, 300);
  EXPECT_EQ(next_helper, 300);
}

}  // namespace
}  // namespace tov::testing
