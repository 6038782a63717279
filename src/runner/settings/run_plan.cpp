/*
 * Combines the command line's settings, the environment's raw text and the build's tuning into one
 * RunPlan. Small settle functions each apply one order of precedence: an option, where there is
 * one, beats its variable, and the variable beats the tuning or a fixed default. The parsers
 * return nullopt for text they reject, and read_value connects them with their variables.
 * settle_run calls these in sequence, and the first bad value ends it with an exception.
 */
#include "runner/settings/run_plan.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "process/processors.hpp"
#include "runner/settings/valued_variable.hpp"
#include "text/decimal_count.hpp"
#include "tov/check_failure.hpp"

namespace tov {
namespace {

// The variable is parsed only when the option is absent, so a malformed TOV_TEST_THREADS does no
// harm beside --test-threads.
std::size_t settle_thread_count(const RunSettings& settings, const RunnerEnvironment& environment) {
  if (settings.thread_count) return *settings.thread_count;
  if (!environment.test_threads) return available_processors();
  const auto parsed = parse_count(*environment.test_threads);
  if (!parsed || *parsed == 0) {
    // Has to leave the function by throwing: the return below reads `parsed`, which may be empty
    // here.
    raise_failure("TOV_TEST_THREADS is `" + *environment.test_threads +
                  "`, should be a positive integer.");
  }
  return *parsed;
}

// The result answers whether checks are isolated; nullopt means the text is neither word.
std::optional<bool> parse_isolation(const std::string& text) {
  if (text == "process") return true;
  if (text == "thread") return false;
  return std::nullopt;
}

// Seconds, with up to three decimals: "2", "0.5"; 0 is no limit.
std::optional<std::optional<std::chrono::nanoseconds>> parse_time_limit(const std::string& text) {
  // The outer optional says whether the text is valid, the inner one whether there is a limit.
  // "0.5" becomes 500 thousandths and so 500 ms.
  const auto thousandths = parse_fixed_point(text, 3, 1'000'000'000);
  if (!thousandths) return std::nullopt;
  const auto limit = std::chrono::milliseconds(static_cast<long long>(*thousandths));
  // The type is spelled out because a plain std::nullopt would empty the outer optional and turn a
  // valid 0 into a rejected text.
  if (limit.count() == 0) return std::optional<std::chrono::nanoseconds>();
  return std::optional<std::chrono::nanoseconds>(limit);
}

std::optional<std::size_t> parse_repetitions(const std::string& text) {
  const auto parsed = parse_count(text);
  if (!parsed || *parsed == 0) return std::nullopt;
  return *parsed;
}

std::optional<bool> parse_switch(const std::string& text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

constexpr ValuedVariable<bool> isolation_variable{
    "TOV_TEST_ISOLATION", &RunnerEnvironment::isolation, parse_isolation,
    "`process` or `thread`"};

constexpr ValuedVariable<std::optional<std::chrono::nanoseconds>> time_limit_variable{
    "TOV_TEST_TIMEOUT", &RunnerEnvironment::time_limit, parse_time_limit,
    "a number of seconds with at most three decimals, or 0 for no limit"};

constexpr ValuedVariable<std::size_t> repeat_variable{
    "TOV_TEST_REPEAT", &RunnerEnvironment::repeat, parse_repetitions, "a positive integer"};

constexpr ValuedVariable<bool> fail_fast_variable{
    "TOV_TEST_FAIL_FAST", &RunnerEnvironment::fail_fast, parse_switch, "`0` or `1`"};

bool settle_isolation(const RunnerEnvironment& environment, const RunnerTuning& tuning) {
  return read_value(isolation_variable, environment).value_or(tuning.isolate_checks);
}

// The variable, when set, decides; a limit of 0 is none in both places.
std::optional<std::chrono::nanoseconds> settle_time_limit(const RunnerEnvironment& environment,
                                                          const RunnerTuning& tuning) {
  // Tests the outer optional alone: with TOV_TEST_TIMEOUT=0 it holds an empty limit, which is
  // returned as it is and so switches off the tuning's limit.
  if (const auto limit = read_value(time_limit_variable, environment)) return *limit;
  if (tuning.time_limit.count() > 0) return tuning.time_limit;
  return std::nullopt;
}

// Set but empty counts as a wish for no capture; only unset or exactly "0" keeps it on.
bool settle_capture(const RunSettings& settings, const RunnerEnvironment& environment) {
  if (settings.capture) return *settings.capture;
  return !environment.no_capture || *environment.no_capture == "0";
}

}  // namespace

std::size_t worker_stack_size(const std::optional<std::string>& min_stack, bool stack_traces) {
  std::size_t size = default_worker_stack;
  if (min_stack) {
    const auto parsed = parse_count(*min_stack);
    // Text that is no count leaves the default in place without an error. A count of 0 is taken,
    // then raised by the minimums below.
    if (parsed) size = *parsed;
  }
  size = std::max({size, static_cast<std::size_t>(PTHREAD_STACK_MIN),
                   stack_traces ? stack_trace_stack_floor : std::size_t{0}});
  // Sizes saturate at half the address space, which no system can reserve:
  // such a thread then fails for lack of resources, as any stack too large
  // to reserve does, instead of wrapping around to a small size or making
  // the system reject the size itself.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounded down to a whole page, so it can be returned without further rounding.
  const std::size_t largest = std::numeric_limits<std::size_t>::max() / 2 / page * page;
  // Comes before the rounding up: a size below this page multiple can reach it at most, so the
  // addition cannot overflow.
  if (size >= largest) return largest;
  // With pages of 4096 bytes, 300000 leaves a remainder of 992, so 3104 is added to give 303104,
  // or 74 pages.
  return size % page == 0 ? size : size + (page - size % page);
}

RunPlan settle_run(const RunSettings& settings, const RunnerEnvironment& environment,
                   bool output_is_terminal, std::uint64_t clock_seed,
                   const RunnerTuning& tuning, TerminalLookup lookup) {
  RunPlan plan;
  plan.long_running_after = tuning.long_running_after;
  plan.reuse_worker_threads = tuning.reuse_worker_threads;
  plan.measure_benchmarks = settings.run_benchmarks;
  // Settled before the colour, which reads plan.capture.
  plan.capture = settle_capture(settings, environment);
  // Always overrides the terminal check, capture and NO_COLOR; Auto needs all three to agree.
  const bool colour_wanted =
      settings.colour == ColourMode::Always ||
      (settings.colour == ColourMode::Auto && output_is_terminal && plan.capture &&
       !environment.no_color);
  if (colour_wanted) {
    // When the lookup finds no description the palette stays as default-constructed, even for
    // ColourMode::Always.
    if (const auto description = lookup(environment.term, environment.msyscon)) plan.palette = Palette(*description);
  }
  plan.thread_count = settle_thread_count(settings, environment);
  plan.isolate_checks = settle_isolation(environment, tuning);
  plan.time_limit = settle_time_limit(environment, tuning);
  plan.repetitions = read_value(repeat_variable, environment).value_or(1);
  plan.stop_at_first_failure = read_value(fail_fast_variable, environment).value_or(false);
  plan.stack_size = worker_stack_size(environment.min_stack, stack_traces_wanted(environment));
  // A seed in the plan is what marks the run as shuffled, so a seed given without `shuffle` is
  // dropped here.
  if (settings.shuffle) plan.shuffle_seed = settings.shuffle_seed.value_or(clock_seed);
  return plan;
}

}  // namespace tov
