#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runner/settings/environment.hpp"
#include "runner/settings/run_settings.hpp"
#include "tov/runner_tuning.hpp"
#include "runner/terminal/palette.hpp"
#include "runner/terminal/terminal_description.hpp"

namespace tov {

// Everything a run needs beyond its settings, settled before it starts.
struct RunPlan {
  std::size_t thread_count = 1;
  std::size_t stack_size = 0;  // of each check's worker thread
  bool capture = true;
  Palette palette;
  std::optional<std::uint64_t> shuffle_seed;  // when checks start shuffled
  std::chrono::seconds long_running_after{60};  // the build's tuning
  bool reuse_worker_threads = false;  // checks run on a fixed set of workers
  bool isolate_checks = false;        // each check in a child process
  std::optional<std::chrono::nanoseconds> time_limit;  // of a check in a child process
  bool measure_benchmarks = false;  // each alone, nothing else running beside it
  std::size_t repetitions = 1;       // times the selected checks run, one after the other
  bool stop_at_first_failure = false;  // no check starts once one has failed
};

inline constexpr std::size_t default_worker_stack = 2 * 1024 * 1024;
// Reading the debug information for a stack trace takes a deep stack of its
// own on the failing thread; below this it overflows.
inline constexpr std::size_t stack_trace_stack_floor = 256 * 1024;

// Stack size for check workers: TOV_MIN_STACK in bytes when it holds a count,
// otherwise 2 MiB; never below the system's minimum, nor below the floor for
// stack traces when they are wanted; rounded up to whole pages, and
// saturating at half the address space.
std::size_t worker_stack_size(const std::optional<std::string>& min_stack, bool stack_traces);

using TerminalLookup = std::optional<TerminalDescription> (*)(
    const std::optional<std::string>& term, const std::optional<std::string>& msyscon);

// Turns the settings, the environment, whether standard output is a terminal,
// a seed from the clock (used when shuffling without a seed of its own) and
// the build's tuning into the run's plan. The terminal database is consulted through `lookup`,
// and only when colour is wanted. Raises a check failure when
// TOV_TEST_THREADS decides the thread count and is not a positive integer;
// throws RunnerError when TOV_TEST_ISOLATION is neither `process` nor
// `thread`, when TOV_TEST_TIMEOUT is not a number of seconds (0: no
// limit), when TOV_TEST_REPEAT is not a positive integer or when
// TOV_TEST_FAIL_FAST is neither `0` nor `1`.
RunPlan settle_run(const RunSettings& settings, const RunnerEnvironment& environment,
                   bool output_is_terminal, std::uint64_t clock_seed,
                   const RunnerTuning& tuning = {},
                   TerminalLookup lookup = find_terminal_description);

}  // namespace tov
