/*
 * Checks how settle_run combines options, environment variables, a terminal flag and a tuning into
 * one plan, and how worker_stack_size reads a stack size from text. The tests fill a few fields of
 * a fresh or reused settings and environment object, settle the run, and look at the plan fields
 * they are about. The variables are set as fields of RunnerEnvironment, so no test has to change
 * the process's own environment. The terminal lookup is handed in as a function, so the stubs
 * below decide whether a terminal description exists. The one state shared between calls is the
 * lookup counter, which must be zeroed before each counted call.
 */
#include "runner/settings/run_plan.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "runner/runner_error.hpp"
#include "support/failure_capture.hpp"

namespace {

using tov::ColourMode;
using tov::RunnerEnvironment;
using tov::RunSettings;

// Ignores both arguments, so a test that uses it gets colours whatever TERM the machine has.
std::optional<tov::TerminalDescription> eight_colour_terminal(const std::optional<std::string>&,
                                                              const std::optional<std::string>&) {
  return tov::eight_colour_description();
}

std::optional<tov::TerminalDescription> no_terminal(const std::optional<std::string>&,
                                                    const std::optional<std::string>&) {
  return std::nullopt;
}

// At namespace scope because counting_lookup is a plain function with nowhere else to keep a
// count.
int lookups = 0;
std::optional<tov::TerminalDescription> counting_lookup(const std::optional<std::string>& term,
                                                        const std::optional<std::string>& msyscon) {
  ++lookups;
  return eight_colour_terminal(term, msyscon);
}

TEST(RunPlan, CaptureIsOffByOptionOrByAnyVariableValueButZero) {
  const auto capture_with = [](std::optional<bool> option, std::optional<std::string> variable) {
    RunSettings settings;
    settings.capture = option;
    RunnerEnvironment environment;
    // Left unset when the caller passes nullopt, which is a different case from an empty string:
    // unset keeps capture on, "" turns it off.
    environment.no_capture = std::move(variable);
    return tov::settle_run(settings, environment, false, 0, {}, no_terminal).capture;
  };
  EXPECT_TRUE(capture_with(std::nullopt, std::nullopt));
  // The value is compared as text, not as a number: "0" keeps capture on, while "00" below turns
  // it off.
  EXPECT_TRUE(capture_with(std::nullopt, "0"));
  EXPECT_FALSE(capture_with(std::nullopt, ""));
  EXPECT_FALSE(capture_with(std::nullopt, "1"));
  EXPECT_FALSE(capture_with(std::nullopt, "00"));
  // The variable alone would keep capture on here, so the false can only come from the option.
  EXPECT_FALSE(capture_with(false, "0"));
}

TEST(RunPlan, ColourIsWantedForAlwaysOrForAutoOnACapturingTerminal) {
  const auto painted = [](ColourMode mode, bool terminal, bool capture, bool no_color = false) {
    RunSettings settings;
    settings.colour = mode;
    // The option stays unset when capture is wanted, so those cases rest on the default with no
    // variable set.
    if (!capture) settings.capture = false;
    RunnerEnvironment environment;
    environment.no_color = no_color;
    // The count survives from one call to the next; without this reset the comparison with 0 or 1
    // would fail from the second coloured case on.
    lookups = 0;
    const auto plan = tov::settle_run(settings, environment, terminal, 0, {}, counting_lookup);
    // A palette without colour gives the text back unchanged, so any difference from the input
    // means colour codes were added.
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
  // Wanting colour is not enough: with no terminal description there are no codes to paint with,
  // and even Always leaves the text plain.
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
  // With neither option nor variable the count depends on the machine, so only its lower bound can
  // be checked.
  EXPECT_GE(tov::settle_run(settings, environment, false, 0, {}, no_terminal).thread_count, 1u);

  // The option was reset above, or these texts would not be read at all. An empty value is
  // refused, not taken as unset, and the last text is 2^64, one more than a 64-bit count can hold.
  for (const char* invalid : {"0", "", "abc", "-1", "18446744073709551616"}) {
    environment.test_threads = invalid;
    const auto failure = tov::testing::failure_raised_by(
        [&] { (void)tov::settle_run(settings, environment, false, 0, {}, no_terminal); });
    ASSERT_TRUE(failure) << invalid;
    EXPECT_EQ(failure->message,
              "TOV_TEST_THREADS is `" + std::string(invalid) + "`, should be a positive integer.");
  }
}

// The runner's own variables that take a value refuse, each the same way,
// a text that is none of their values; the thread-count variable keeps its
// failure (above).
TEST(RunPlan, AValuedVariableRefusesATextThatIsNoneOfItsValues) {
  // Refused by all four variables. The hundred thousand nines overflow any integer type, and the
  // last three show that trailing letters and surrounding spaces are not skipped.
  const std::vector<std::string> bad{"", "abc", "-1", "1e999", "nan", "inf",
                                     std::string(100000, '9'), "2x", " 2", "2 "};
  // Pointers to members let one loop set whichever variable a case is about; `{}` marks where the
  // refused text goes in its message.
  const std::vector<std::pair<std::optional<std::string> RunnerEnvironment::*, std::string>>
      variables{
          {&RunnerEnvironment::isolation, "TOV_TEST_ISOLATION is `{}`, should be `process` or "
                                          "`thread`"},
          {&RunnerEnvironment::time_limit,
           "TOV_TEST_TIMEOUT is `{}`, should be a number of seconds with at most three "
           "decimals, or 0 for no limit"},
          {&RunnerEnvironment::repeat, "TOV_TEST_REPEAT is `{}`, should be a positive integer"},
          {&RunnerEnvironment::fail_fast, "TOV_TEST_FAIL_FAST is `{}`, should be `0` or `1`"},
      };
  std::vector<std::pair<std::optional<std::string> RunnerEnvironment::*, std::string>> cases;
  // Four variables times ten texts give 40 cases; the lists below add 19 that are bad for one
  // variable in particular.
  for (const auto& [member, message] : variables) {
    for (const std::string& text : bad) cases.emplace_back(member, text);
  }
  cases.emplace_back(&RunnerEnvironment::isolation, "Process");
  cases.emplace_back(&RunnerEnvironment::isolation, "process ");
  // Four decimals, a point without digits on one side, two signs and a hexadecimal number are
  // refused, as is one second more than the largest limit accepted, 1000000000.
  for (const std::string text : {"1.2345", "1.", ".5", "+-1", "1000000001", "0x10"}) {
    cases.emplace_back(&RunnerEnvironment::time_limit, text);
  }
  // Neither a sign nor more digits make zero positive, and 2^64 is one above the largest count
  // accepted.
  for (const std::string text : {"0", "+0", "00", "1.5", "18446744073709551616"}) {
    cases.emplace_back(&RunnerEnvironment::repeat, text);
  }
  // The flag is matched as text: "01" and "+1" are refused although a repeat count may carry a
  // plus sign.
  for (const std::string text : {"2", "01", "true", "yes", "on", "+1"}) {
    cases.emplace_back(&RunnerEnvironment::fail_fast, text);
  }
  for (const auto& [member, text] : cases) {
    RunnerEnvironment environment;
    environment.*member = text;
    const auto variable = member;  // clang 14 lets no lambda capture a structured binding
    // The search always finds an entry, since the members in `cases` were all taken from this same
    // table.
    const std::string& message =
        std::find_if(variables.begin(), variables.end(), [variable](const auto& each) {
          return each.first == variable;
        })->second;
    const std::string expected = message.substr(0, message.find("{}")) + text +
                                 message.substr(message.find("{}") + 2);
    try {
      (void)tov::settle_run({}, environment, false, 0, {}, no_terminal);
      // Cut to 40 characters so that the text of a hundred thousand nines does not flood the
      // output.
      ADD_FAILURE() << "accepted `" << text.substr(0, 40) << "`";
    } catch (const tov::RunnerError& error) {
      EXPECT_EQ(error.what(), expected);
    }
  }
}

TEST(RunPlan, ATimeLimitOfZeroIsNoLimitFromTheVariableAndFromTheTuning) {
  using namespace std::chrono_literals;
  const auto limit = [](std::optional<std::string> variable, std::chrono::milliseconds tuned) {
    RunnerEnvironment environment;
    environment.time_limit = std::move(variable);
    tov::RunnerTuning tuning;
    tuning.time_limit = tuned;
    return tov::settle_run({}, environment, false, 0, tuning, no_terminal).time_limit;
  };
  EXPECT_EQ(limit(std::nullopt, 0ms), std::nullopt);
  EXPECT_EQ(limit("0", 0ms), std::nullopt);
  EXPECT_EQ(limit("0.000", 0ms), std::nullopt);
  EXPECT_EQ(limit("00", 2s), std::nullopt);  // the variable, when set, decides
  EXPECT_EQ(limit(std::nullopt, 2s), std::chrono::nanoseconds(2s));
  EXPECT_EQ(limit("0.5", 0ms), std::chrono::nanoseconds(500ms));
  // One thousandth is the smallest step three decimals allow, and it replaces the tuned two
  // seconds.
  EXPECT_EQ(limit("0.001", 2s), std::chrono::nanoseconds(1ms));
  EXPECT_EQ(limit("+3", 0ms), std::chrono::nanoseconds(3s));
  // The largest limit accepted is 10^18 nanoseconds, which still fits a signed 64-bit count, whose
  // maximum is about 9.2 * 10^18.
  EXPECT_EQ(limit("1000000000", 0ms), std::chrono::nanoseconds(1'000'000'000s));
}

TEST(RunPlan, RepetitionsAndTheStopAtTheFirstFailureComeFromTheirVariables) {
  const auto plan = [](std::optional<std::string> repeat, std::optional<std::string> fail_fast) {
    RunnerEnvironment environment;
    environment.repeat = std::move(repeat);
    environment.fail_fast = std::move(fail_fast);
    const tov::RunPlan settled = tov::settle_run({}, environment, false, 0, {}, no_terminal);
    return std::make_pair(settled.repetitions, settled.stop_at_first_failure);
  };
  EXPECT_EQ(plan(std::nullopt, std::nullopt), std::make_pair(std::size_t{1}, false));
  EXPECT_EQ(plan("1", "0"), std::make_pair(std::size_t{1}, false));
  EXPECT_EQ(plan("3", "1"), std::make_pair(std::size_t{3}, true));
  EXPECT_EQ(plan("+12", std::nullopt), std::make_pair(std::size_t{12}, false));
  // 2^64 - 1, the largest value a 64-bit size can hold, must come through unchanged.
  EXPECT_EQ(plan("18446744073709551615", "1"),
            std::make_pair(std::size_t{18446744073709551615u}, true));
}

TEST(RunPlan, StackSizeDefaultsToTwoMebibytesAndRoundsUpToPagesWithoutWrapping) {
  const auto size = [](std::optional<std::string> variable, bool traces = false) {
    return tov::worker_stack_size(variable, traces);
  };
  EXPECT_EQ(size(std::nullopt), 2u * 1024 * 1024);
  // Unlike the variables settle_run reads, a stack size that is no number falls back to the
  // default without an error.
  EXPECT_EQ(size("lots"), 2u * 1024 * 1024);
  EXPECT_EQ(size("8388608"), 8u * 1024 * 1024);
  // One byte over 8 MiB takes a whole further page of 4096 bytes.
  EXPECT_EQ(size("8388609"), 8u * 1024 * 1024 + 4096);
  EXPECT_EQ(size("1"), static_cast<std::size_t>(PTHREAD_STACK_MIN));
  // Stack traces need room of their own.
  EXPECT_EQ(size("16384", true), tov::stack_trace_stack_floor);
  // The floor for traces only raises smaller sizes; one already above it is kept.
  EXPECT_EQ(size("8388608", true), 8u * 1024 * 1024);
  // Half the size range, rounded down to a page: with 64 bits, 2^63 - 4096.
  const std::size_t largest = std::numeric_limits<std::size_t>::max() / 2 / 4096 * 4096;
  // The second text is 2^64 - 4095, the first value whose rounding up to a page would reach 2^64
  // and wrap to 0. The last would round up to 2^63 and is brought back to the cap.
  for (const std::string& huge : std::vector<std::string>{"18446744073709551615", "18446744073709547521",
                                 std::to_string(largest), std::to_string(largest + 1)}) {
    EXPECT_EQ(size(huge), largest) << huge;
  }
}

}  // namespace
