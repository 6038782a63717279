/*
 * Tests how a run's settings are worked out from command-line options, environment variables and
 * the kind of output, and how large a worker's stack becomes. The environment is passed in as a
 * plain struct and the terminal lookup as a function, so results do not hang on the variables or
 * terminal of the machine running the tests. Where an option and a variable both speak, the option
 * is expected to win.
 */
#include "runner/settings/run_plan.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>

#include "support/failure_capture.hpp"

namespace {

using tov::ColourMode;
using tov::RunnerEnvironment;
using tov::RunSettings;

// Ignores both arguments, so a terminal is found whatever the environment names.
std::optional<tov::TerminalDescription> eight_colour_terminal(const std::optional<std::string>&,
                                                              const std::optional<std::string>&) {
  return tov::eight_colour_description();
}

std::optional<tov::TerminalDescription> no_terminal(const std::optional<std::string>&,
                                                    const std::optional<std::string>&) {
  return std::nullopt;
}

// Shared between counting_lookup and the colour test, which must set it back to zero before each
// plan it settles.
int lookups = 0;
std::optional<tov::TerminalDescription> counting_lookup(const std::optional<std::string>& term,
                                                        const std::optional<std::string>& msyscon) {
  ++lookups;
  return eight_colour_terminal(term, msyscon);
}

// The variable is compared as text, not as a number: "0" leaves capture on, while "00" and a set
// but empty value turn it off. In the last case the option turns capture off although the variable
// would have kept it.
TEST(RunPlan, CaptureIsOffByOptionOrByAnyVariableValueButZero) {
  const auto capture_with = [](std::optional<bool> option, std::optional<std::string> variable) {
    RunSettings settings;
    settings.capture = option;
    RunnerEnvironment environment;
    environment.no_capture = std::move(variable);
    return tov::settle_run(settings, environment, false, 0, {}, no_terminal).capture;
  };
  EXPECT_TRUE(capture_with(std::nullopt, std::nullopt));
  EXPECT_TRUE(capture_with(std::nullopt, "0"));
  EXPECT_FALSE(capture_with(std::nullopt, ""));
  EXPECT_FALSE(capture_with(std::nullopt, "1"));
  EXPECT_FALSE(capture_with(std::nullopt, "00"));
  EXPECT_FALSE(capture_with(false, "0"));
}

TEST(RunPlan, ColourIsWantedForAlwaysOrForAutoOnACapturingTerminal) {
  const auto painted = [](ColourMode mode, bool terminal, bool capture, bool no_color = false) {
    RunSettings settings;
    settings.colour = mode;
    // Left unset otherwise, so that the capturing cases rely on the default, which is on.
    if (!capture) settings.capture = false;
    RunnerEnvironment environment;
    environment.no_color = no_color;
    lookups = 0;
    const auto plan = tov::settle_run(settings, environment, terminal, 0, {}, counting_lookup);
    // Whether colour is on is read from its effect: painted text differs from the plain word once
    // codes are put around it.
    const bool coloured = plan.palette.paint("ok", tov::Colour::Green) != "ok";
    // The terminal database is read only when colour is wanted.
    EXPECT_EQ(lookups, coloured ? 1 : 0);
    return coloured;
  };
  EXPECT_TRUE(painted(ColourMode::Always, false, false));
  EXPECT_TRUE(painted(ColourMode::Auto, true, true));
  EXPECT_FALSE(painted(ColourMode::Auto, true, false));
  EXPECT_FALSE(painted(ColourMode::Auto, false, true));
  EXPECT_FALSE(painted(ColourMode::Never, true, true));
  // NO_COLOR turns the automatic mode off and leaves the others alone.
  EXPECT_FALSE(painted(ColourMode::Auto, true, true, true));
  EXPECT_TRUE(painted(ColourMode::Always, true, true, true));
  EXPECT_FALSE(painted(ColourMode::Never, true, true, true));
  // Even when colour is demanded, a terminal without a description gets plain text.
  RunSettings always;
  always.colour = ColourMode::Always;
  EXPECT_EQ(tov::settle_run(always, {}, true, 0, {}, no_terminal).palette.paint("ok", tov::Colour::Green),
            "ok");
}

TEST(RunPlan, ThreadCountComesFromTheOptionThenTheVariableThenTheProcessors) {
  RunSettings settings;
  RunnerEnvironment environment;
  environment.test_threads = "3";
  EXPECT_EQ(tov::settle_run(settings, environment, false, 0, {}, no_terminal).thread_count, 3u);
  settings.thread_count = 5;
  environment.test_threads = "abc";  // not read when the option decides
  EXPECT_EQ(tov::settle_run(settings, environment, false, 0, {}, no_terminal).thread_count, 5u);
  settings.thread_count.reset();
  environment.test_threads.reset();
  // The number of processors differs between machines, so only the lower bound can be checked.
  EXPECT_GE(tov::settle_run(settings, environment, false, 0, {}, no_terminal).thread_count, 1u);

  // The option was reset above, so the variable decides, and a bad value must fail instead of
  // falling back to the processors. The last value is 2^64, one more than a 64-bit count can hold.
  for (const char* invalid : {"0", "", "abc", "-1", "18446744073709551616"}) {
    environment.test_threads = invalid;
    const auto failure = tov::testing::failure_raised_by(
        [&] { (void)tov::settle_run(settings, environment, false, 0, {}, no_terminal); });
    ASSERT_TRUE(failure) << invalid;
    EXPECT_EQ(failure->message,
              "TOV_TEST_THREADS is `" + std::string(invalid) + "`, should be a positive integer.");
  }
}

// An unreadable value quietly gives the default, unlike a bad thread count. One byte over 8 MiB
// costs a whole further page of 4096 bytes, and a tiny request is raised to the system's minimum.
TEST(RunPlan, StackSizeDefaultsToTwoMebibytesAndRoundsUpToPagesWithoutWrapping) {
  const auto size = [](std::optional<std::string> variable, bool traces = false) {
    return tov::worker_stack_size(variable, traces);
  };
  EXPECT_EQ(size(std::nullopt), 2u * 1024 * 1024);
  EXPECT_EQ(size("lots"), 2u * 1024 * 1024);
  EXPECT_EQ(size("8388608"), 8u * 1024 * 1024);
  EXPECT_EQ(size("8388609"), 8u * 1024 * 1024 + 4096);
  EXPECT_EQ(size("1"), static_cast<std::size_t>(PTHREAD_STACK_MIN));
  // Stack traces need room of their own.
  EXPECT_EQ(size("16384", true), tov::stack_trace_stack_floor);
  // The floor for traces only raises smaller sizes; 8 MiB is kept as it is.
  EXPECT_EQ(size("8388608", true), 8u * 1024 * 1024);
  // Half the address range, cut down to a whole page. Rounding 2^64 - 1 or 2^64 - 4095 up to a
  // page would wrap round to zero, so such requests must be capped at this size first. The cap
  // itself passes unchanged, and one byte more must not round up beyond it.
  const std::size_t largest = std::numeric_limits<std::size_t>::max() / 2 / 4096 * 4096;
  for (const std::string& huge : std::vector<std::string>{"18446744073709551615", "18446744073709547521",
                                 std::to_string(largest), std::to_string(largest + 1)}) {
    EXPECT_EQ(size(huge), largest) << huge;
  }
}

}  // namespace
