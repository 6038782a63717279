// Colour from real terminal descriptions, on pipes and on a pseudo-terminal.

#include <gtest/gtest.h>

#include "e2e/programs.hpp"

namespace tov::testing {
namespace {

std::string report_with(const std::string& ok) {
  return "\nrunning 1 test\ntest tests::amp_block_layouts_are_bijections ... " + ok +
         "\n\ntest result: " + ok +
         ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>s\n\n";
}

const std::string xterm_green_ok = "\x1b[32mok\x1b(B\x1b[m";

TEST(Colour, ResultWordsTakeTheTerminalsSequencesWhenColourIsWanted) {
  struct Case {
    ChildRun run;
    std::string expected;
  };
  const std::vector<Case> cases{
      {{.arguments = {"--color", "always"}, .environment = {{"TERM", "xterm"}}},
       report_with(xterm_green_ok)},
      {{.arguments = {"--color", "always"}, .environment = {{"TERM", "xterm-256color"}}},
       report_with(xterm_green_ok)},
      {{.arguments = {"--color", "always", "-q"}, .environment = {{"TERM", "xterm"}}},
       "\nrunning 1 test\n\x1b[32m.\x1b(B\x1b[m\ntest result: " + xterm_green_ok +
           ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>s\n\n"},
      {{.arguments = {"--color", "always", "--bench"}, .environment = {{"TERM", "xterm"}}},
       "\nrunning 1 test\ntest tests::amp_block_layouts_are_bijections ... "
       "\x1b[33mignored\x1b(B\x1b[m\n\ntest result: " +
           xterm_green_ok +
           ". 0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out; finished in <time>s\n\n"},
      {{.arguments = {"--color", "always"}}, report_with("ok")},
      {{.arguments = {"--color", "always"}, .environment = {{"TERM", "no-such-terminal"}}},
       report_with("ok")},
      {{.arguments = {"--color", "always"},
        .environment = {{"TERM", "no-such-terminal"}, {"MSYSCON", "mintty.exe"}}},
       report_with("\x1b[32mok\x1b[0m")},
      {{.arguments = {"--color", "always"},
        .environment = {{"TERM", "../../lib/terminfo/x/xterm"}, {"MSYSCON", "mintty.exe"}}},
       report_with("\x1b[32mok\x1b[0m")},
      {{.arguments = {"--color", "never"}, .environment = {{"TERM", "xterm"}}}, report_with("ok")},
      {{.environment = {{"TERM", "xterm"}}}, report_with("ok")},  // auto, not a terminal
      {{.environment = {{"TERM", "xterm"}}, .output = OutputTarget::Terminal},
       report_with(xterm_green_ok)},
      {{.arguments = {"--no-capture"}, .environment = {{"TERM", "xterm"}},
        .output = OutputTarget::Terminal},
       report_with("ok")},
      {{.environment = {{"TERM", "xterm"}, {"TOV_TEST_NOCAPTURE", "1"}},
        .output = OutputTarget::Terminal},
       report_with("ok")},
      {{.arguments = {"--color", "never"}, .environment = {{"TERM", "xterm"}},
        .output = OutputTarget::Terminal},
       report_with("ok")},
  };
  for (const auto& [run, expected] : cases) {
    const ChildResult result = run_child(self_check, run);
    SCOPED_TRACE(::testing::PrintToString(run.arguments) + " " +
                 ::testing::PrintToString(run.environment));
    EXPECT_EQ(normalised(result.out), expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

}  // namespace
}  // namespace tov::testing
