// Checks registered by TOV_CHECK alone: found in every file and in a static
// library linked whole, run in the order of their names; two of one name
// refused before anything runs, by the program and by CTest discovery; a
// failure the check caught still fails it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/programs.hpp"
#include "support/source_text.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

// Where `needle` stands in `file`, as a report or a descriptor names it.
std::string location_of(const std::string& file, const std::string& needle) {
  const TextPosition position = position_in_source(file, needle);
  return file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

TEST(Registration, ChecksFromEveryFileAndALibraryRunInTheOrderOfTheirNames) {
  const ChildResult result = run_child(registered_fixture, {.arguments = {"--test-threads", "1"}});
  const std::string raised =
      call_location("tests/fixture/registered_main.cpp", "tov::raise_failure(\"raised, then");
  EXPECT_EQ(normalised(result.out),
            "\nrunning 7 tests\n"
            "test another::sorts_first ... ok\n"
            "test registered::catches_its_failure ... FAILED\n"
            "test registered::expects_the_failure_it_raises ... ok\n"
            "test registered::ignored_in_a_static_library ... ignored, from the library\n"
            "test registered::in_a_static_library ... ok\n"
            "test registered::in_another_file ... ok\n"
            "test registered::in_the_main_file ... ok\n"
            "\nfailures:\n\n"
            "---- registered::catches_its_failure stdout ----\n"
            "\nthread 'registered::catches_its_failure' (<tid>) panicked at " +
                raised + ":\nraised, then caught\n" + stack_trace_note +
                "note: a check failure was raised at " + raised +
                " and caught: raised, then caught\n"
                "\nfailures:\n"
                "    registered::catches_its_failure\n" +
                summary("FAILED", "5 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, failure_status);
}

// A main with a flag of its own hands the runner the rest of its command
// line, which the runner reads as its own: no "Unrecognized option".
TEST(Registration, AMainHandsTheRunnerTheArgumentsItDidNotTake) {
  const std::string passing = "\nrunning 1 test\ntest registered::in_the_main_file ... ok\n" +
                              summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; "
                                            "6 filtered out");
  for (const std::vector<std::string>& own : {std::vector<std::string>{},
                                              std::vector<std::string>{"--greeting", "hello"}}) {
    SCOPED_TRACE(own.empty() ? "none of its own" : "a flag of its own");
    std::vector<std::string> arguments = own;
    arguments.insert(arguments.end(), {"--exact", "registered::in_the_main_file"});
    const ChildResult result = run_child(registered_fixture, {.arguments = arguments});
    EXPECT_EQ(normalised(result.out), (own.empty() ? "" : "hello\n") + passing);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
  const ChildResult help =
      run_child(registered_fixture, {.arguments = {"--greeting", "hi", "--help"}, .argument0 = "own"});
  EXPECT_TRUE(help.out.starts_with("hi\nUsage: own [OPTIONS] [FILTERS...]")) << help.out;
}

TEST(Registration, TwoChecksOfOneNameAreRefusedBeforeAnythingRuns) {
  const std::string expected_error =
      "error: two checks are named `duplicate::beta`: " +
      location_of("tests/fixture/duplicate_name_checks.cpp", "beta) {}") + " and " +
      location_of("tests/fixture/duplicate_name_main.cpp", "beta) {}") + "\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--list"}, {"--exact", "duplicate::alpha"}}) {
    const ChildResult result = run_child(duplicate_name_fixture, {.arguments = arguments});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, expected_error);
    EXPECT_EQ(result.exit_status, failure_status);
  }
}

using Discovery = TemporaryDirectory;

TEST_F(Discovery, RefusesAProgramWithTwoChecksOfOneName) {
  const char* const path_variable = std::getenv("PATH");
  const ChildResult discovered = run_child(
      TOV_CMAKE_COMMAND,
      {.arguments = {"-D", "EXECUTABLE=" + duplicate_name_fixture, "-D",
                     "OUTPUT=" + path("checks.cmake"), "-D", "TIMEOUT=30", "-P",
                     TOV_DISCOVERY_SCRIPT},
       .environment = {{"PATH", path_variable != nullptr ? path_variable : "/usr/bin:/bin"}}});
  EXPECT_NE(discovered.exit_status, 0);
  // The program's line reaches the build's output whole, before CMake's error.
  EXPECT_NE(discovered.err.find("error: two checks are named `duplicate::beta`: " +
                                location_of("tests/fixture/duplicate_name_checks.cpp", "beta) {}") +
                                " and " +
                                location_of("tests/fixture/duplicate_name_main.cpp", "beta) {}") +
                                "\n"),
            std::string::npos)
      << discovered.err;
  // CMake wraps its message where the executable's path leaves it.
  std::string message = discovered.err;
  for (std::size_t wrap; (wrap = message.find("\n  ")) != std::string::npos;) {
    message.replace(wrap, 3, " ");
  }
  EXPECT_NE(message.find("could not list its checks"), std::string::npos) << discovered.err;
  EXPECT_FALSE(std::filesystem::exists(path("checks.cmake")));
}

}  // namespace
}  // namespace tov::testing
