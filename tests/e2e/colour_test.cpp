// Colour from real terminal descriptions, on pipes and on a pseudo-terminal.

#include <gtest/gtest.h>

#include "e2e/programs.hpp"

namespace tov::testing {
namespace {

// Runs self_check once per table row and compares everything it writes to standard output, escape
// bytes included, with the expected report. A row chooses the arguments, the environment and
// whether output goes to a pseudo-terminal; small helpers build the environment and the expected
// text. report_with puts the same result bytes into the check's own line and into the final result
// line, so a row verifies both places. Standard error must stay empty and the exit status 0, so
// the choice of colour may not change the outcome.
std::string report_with(const std::string& ok) {
  return "\nrunning 1 test\ntest tests::amp_block_layouts_are_bijections ... " + ok +
         "\n\ntest result: " + ok +
         ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>s\n\n";
}

// The tests' own compiled description: sgr0 is "\e[0;10m" with padding, which
// is never written.
const std::string green_ok = "\x1b[32mok\x1b[0;10m";

// Names the tests' terminal descriptions for a child.
std::map<std::string, std::string> terminal(const std::string& name) {
  // TERMINFO points the lookup at the tests' own descriptions, so the expected bytes do not depend
  // on those installed on the machine.
  return {{"TERM", name}, {"TERMINFO", TOV_TEST_TERMINFO}};
}

// Takes the map by value and returns the changed copy, replacing an entry of the same name. An
// empty value still makes an entry, which is how a row sets NO_COLOR to nothing rather than
// leaving it out.
std::map<std::string, std::string> with(std::map<std::string, std::string> environment,
                                        const std::string& name, const std::string& value) {
  environment[name] = value;
  return environment;
}

TEST(Colour, ResultWordsTakeTheTerminalsSequencesWhenColourIsWanted) {
  struct Case {
    ChildRun run;
    std::string expected;
  };
  // The reset shows where the sequences came from: `\x1b[0;10m` is the description's own, while
  // `\x1b[32m` closed by `\x1b[0m` is the fixed pair expected when TERM names no usable
  // description and MSYSCON is mintty.exe. A TERM holding a path, as in ../t/tov-test, gets that
  // fixed pair too.
  const std::vector<Case> cases{
      {{.arguments = {"--color", "always"}, .environment = terminal("tov-test")},
       report_with(green_ok)},
      // A description whose setaf takes a string is not expanded: plain words.
      {{.arguments = {"--color", "always"}, .environment = terminal("tov-test-hostile")},
       report_with("ok\x1b[0m")},
      {{.environment = terminal("tov-test-hostile"), .output = OutputTarget::Terminal},
       report_with("ok\x1b[0m")},
      // No colours: only the reset is written.
      {{.arguments = {"--color", "always"}, .environment = terminal("tov-test-mono")},
       report_with("ok\x1b[0m")},
      {{.arguments = {"--color", "always", "-q"}, .environment = terminal("tov-test")},
       "\nrunning 1 test\n\x1b[32m.\x1b[0;10m\ntest result: " + green_ok +
           ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>s\n\n"},
      {{.arguments = {"--color", "always", "--bench"}, .environment = terminal("tov-test")},
       "\nrunning 1 test\ntest tests::amp_block_layouts_are_bijections ... "
       "\x1b[33mignored\x1b[0;10m\n\ntest result: " +
           green_ok +
           ". 0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out; finished in <time>s\n\n"},
      {{.arguments = {"--color", "always"}}, report_with("ok")},
      {{.arguments = {"--color", "always"}, .environment = {{"TERM", "no-such-terminal"}}},
       report_with("ok")},
      {{.arguments = {"--color", "always"},
        .environment = {{"TERM", "no-such-terminal"}, {"MSYSCON", "mintty.exe"}}},
       report_with("\x1b[32mok\x1b[0m")},
      {{.arguments = {"--color", "always"},
        .environment = with(terminal("../t/tov-test"), "MSYSCON", "mintty.exe")},
       report_with("\x1b[32mok\x1b[0m")},
      {{.arguments = {"--color", "never"}, .environment = terminal("tov-test")}, report_with("ok")},
      {{.environment = terminal("tov-test")}, report_with("ok")},  // auto, not a terminal
      {{.environment = terminal("tov-test"), .output = OutputTarget::Terminal},
       report_with(green_ok)},
      {{.arguments = {"--no-capture"}, .environment = terminal("tov-test"),
        .output = OutputTarget::Terminal},
       report_with("ok")},
      {{.environment = with(terminal("tov-test"), "TOV_TEST_NOCAPTURE", "1"),
        .output = OutputTarget::Terminal},
       report_with("ok")},
      {{.arguments = {"--color", "never"}, .environment = terminal("tov-test"),
        .output = OutputTarget::Terminal},
       report_with("ok")},
      // NO_COLOR, set and not empty, turns the automatic mode off.
      {{.environment = with(terminal("tov-test"), "NO_COLOR", "1"),
        .output = OutputTarget::Terminal},
       report_with("ok")},
      {{.environment = with(terminal("tov-test"), "NO_COLOR", ""),
        .output = OutputTarget::Terminal},
       report_with(green_ok)},
      {{.arguments = {"--color", "always"}, .environment = with(terminal("tov-test"), "NO_COLOR", "1")},
       report_with(green_ok)},
  };
  for (const auto& [run, expected] : cases) {
    const ChildResult result = run_child(self_check, run);
    // Rows have no names, so arguments and environment label a failure. The output target is not
    // printed: the two rows that set only the tov-test environment share a label and differ in
    // their expected bytes.
    SCOPED_TRACE(::testing::PrintToString(run.arguments) + " " +
                 ::testing::PrintToString(run.environment));
    EXPECT_EQ(normalised(result.out), expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

}  // namespace
}  // namespace tov::testing
