// The real self-check executable, run as a child process.

#include <gtest/gtest.h>

#include "e2e/programs.hpp"
#include "support/source_text.hpp"

namespace tov::testing {
namespace {

TEST(SelfCheck, PassesWithTheSixLineReportWhateverRunsIt) {
  // Each entry must leave the report unchanged. In the third, the thread count on the command line
  // wins, so the unusable value in the variable must cause no error. "bijections" selects the
  // check as a part of its name, while `--exact` needs the full name.
  const std::vector<ChildRun> runs{
      {},
      {.arguments = {"--test-threads", "1"}},
      {.arguments = {"--test-threads", "+2"}, .environment = {{"TOV_TEST_THREADS", "abc"}}},
      {.environment = {{"TOV_TEST_THREADS", "1"}}},
      {.environment = {{"TOV_TEST_NOCAPTURE", "0"}}},
      {.arguments = {"--no-capture"}},
      {.arguments = {"--include-ignored"}},
      {.arguments = {"--bench", "--test"}},
      {.arguments = {"bijections"}},
      {.arguments = {"--exact", "tests::amp_block_layouts_are_bijections"}},
      {.arguments = {"--format", "pretty", "-q"}},
      {.arguments = {"--color", "always"}},  // no TERM: no terminal description
      {.environment = {{"TOV_MIN_STACK", "4194304"}}},
      {.no_arguments_at_all = true},
  };
  for (const auto& run : runs) {
    const ChildResult result = run_child(self_check, run);
    SCOPED_TRACE(::testing::PrintToString(run.arguments));
    EXPECT_EQ(normalised(result.out), passing_report);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

// With no descriptor to write to, the run still passes and says nothing. The next test covers a
// descriptor that exists but refuses writes, which is an error.
TEST(SelfCheck, RunsWithStandardOutputClosedAtStart) {
  const ChildResult result = run_child(self_check, {.output = OutputTarget::Closed});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

TEST(SelfCheck, UnwritableStandardOutputIsOneErrorLineAndStatus101) {
  const std::vector<std::pair<OutputTarget, std::string>> cases{
      {OutputTarget::ClosedPipe, "Broken pipe (os error 32)"},
      {OutputTarget::Full, "No space left on device (os error 28)"},
  };
  for (const auto& [target, reason] : cases) {
    // The first element spells out its type because the bare braces after it give the compiler
    // nothing to deduce one from.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--test-threads", "1"}, {"-q"}}) {
      const ChildResult result = run_child(self_check, {.arguments = arguments, .output = target});
      EXPECT_EQ(result.err, "error: failed to write to standard output: " + reason + "\n");
      // Writing to a pipe without a reader raises SIGPIPE, which kills a process by default.
      // Signal 0 shows that the runner got the error back and reported it.
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.exit_status, failure_status);
    }
  }
}

// A listing has its own wording for the same broken pipe, so it is checked apart from the runs
// above.
TEST(SelfCheck, UnwritableListingIsAnIoErrorWhenListing) {
  const ChildResult result =
      run_child(self_check, {.arguments = {"--list"}, .output = OutputTarget::ClosedPipe});
  EXPECT_EQ(result.err, "error: io error when listing tests: Broken pipe (os error 32)\n");
  EXPECT_EQ(result.exit_status, failure_status);
}

TEST(SelfCheck, ArgumentThatIsNotUtf8IsAFailureOnTheMainThread) {
  // The byte 0xFF never occurs in UTF-8. The message shows it as EF BF BD, the encoding of the
  // replacement character U+FFFD.
  const ChildResult result = run_child(self_check, {.arguments = {"--exact", "ab\xff"}});
  EXPECT_EQ(result.out, "");
  // Arguments are counted from the program's name: 0 is the program, 1 is `--exact` and 2 is the
  // bad one. The expected location is looked up by the beginning of the call's source text, so
  // rewording that call means changing it here too.
  EXPECT_EQ(normalised(result.err),
            "\nthread 'main' (<tid>) panicked at " +
                call_location("src/runner/run_check_list.cpp", "raise_failure(\"argument ") +
                ":\nargument 2 is not valid UTF-8: ab\xEF\xBF\xBD\n" + stack_trace_note);
  EXPECT_EQ(result.exit_status, failure_status);

  // The program's own name is checked as well, as argument 0, even when no other argument is
  // given.
  const ChildResult program = run_child(self_check, {.argument0 = "tov\xff"});
  EXPECT_EQ(program.out, "");
  EXPECT_NE(program.err.find(":\nargument 0 is not valid UTF-8: tov\xEF\xBF\xBD\n"),
            std::string::npos)
      << program.err;
  EXPECT_EQ(program.exit_status, failure_status);
}

TEST(SelfCheck, StackTraceVariableReplacesTheNoteWithTheRaisingThreadsStack) {
  const ChildResult result = run_child(
      self_check, {.arguments = {"\xff"}, .environment = {{"TOV_BACKTRACE", "1"}}});
  EXPECT_EQ(result.exit_status, failure_status);
  EXPECT_EQ(result.err.find("note: "), std::string::npos);
  // The searches below start here because the report's first line also names a location in the
  // same source file. Searching from the beginning could match that line instead of a frame.
  const std::size_t trace = result.err.find("stack backtrace:\n");
  ASSERT_NE(trace, std::string::npos) << result.err;
  // Demangled frames, with the runner's source named relative to the project.
  EXPECT_NE(result.err.find("tov::run_registered_checks(", trace), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("at src/runner/run_check_list.cpp:", trace), std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace tov::testing
