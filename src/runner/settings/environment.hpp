#pragma once

#include <optional>
#include <string>

namespace tov {

// Every environment variable the runner reads, read once. A value that is not
// valid UTF-8 counts as unset, except for NO_COLOR, whose value is never read.
struct RunnerEnvironment {
  std::optional<std::string> test_threads;  // TOV_TEST_THREADS
  std::optional<std::string> isolation;     // TOV_TEST_ISOLATION
  std::optional<std::string> time_limit;    // TOV_TEST_TIMEOUT
  std::optional<std::string> repeat;        // TOV_TEST_REPEAT
  std::optional<std::string> fail_fast;     // TOV_TEST_FAIL_FAST
  std::optional<std::string> no_capture;    // TOV_TEST_NOCAPTURE
  std::optional<std::string> backtrace;     // TOV_BACKTRACE
  std::optional<std::string> min_stack;     // TOV_MIN_STACK
  std::optional<std::string> experimental;  // TOV_EXPERIMENTAL
  std::optional<std::string> bench_budget;     // TOV_BENCH_BUDGET
  std::optional<std::string> bench_threshold;  // TOV_BENCH_THRESHOLD
  std::optional<std::string> bench_baseline;   // TOV_BENCH_BASELINE
  std::optional<std::string> bench_save;       // TOV_BENCH_SAVE
  std::optional<std::string> term;          // TERM
  std::optional<std::string> msyscon;       // MSYSCON
  // What a test engine (Bazel, a CI matrix) asks of the run.
  std::optional<std::string> total_shards;         // TEST_TOTAL_SHARDS
  std::optional<std::string> shard_index;          // TEST_SHARD_INDEX
  std::optional<std::string> shard_status_file;    // TEST_SHARD_STATUS_FILE
  std::optional<std::string> results_file;         // XML_OUTPUT_FILE
  std::optional<std::string> premature_exit_file;  // TEST_PREMATURE_EXIT_FILE
  std::optional<std::string> engine_filter;        // TESTBRIDGE_TEST_ONLY
  bool no_color = false;                    // NO_COLOR is set and not empty
};

RunnerEnvironment read_runner_environment();

// Stack traces follow failure reports when TOV_BACKTRACE is set to anything
// but "0".
bool stack_traces_wanted(const RunnerEnvironment& environment);

}  // namespace tov
