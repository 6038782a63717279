#include "runner/settings/environment.hpp"

#include <cstdlib>

#include "text/utf8.hpp"

namespace tov {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

RunnerEnvironment read_runner_environment() {
  return {.test_threads = variable("TOV_TEST_THREADS"),
          .isolation = variable("TOV_TEST_ISOLATION"),
          .time_limit = variable("TOV_TEST_TIMEOUT"),
          .repeat = variable("TOV_TEST_REPEAT"),
          .fail_fast = variable("TOV_TEST_FAIL_FAST"),
          .no_capture = variable("TOV_TEST_NOCAPTURE"),
          .backtrace = variable("TOV_BACKTRACE"),
          .min_stack = variable("TOV_MIN_STACK"),
          .experimental = variable("TOV_EXPERIMENTAL"),
          .bench_budget = variable("TOV_BENCH_BUDGET"),
          .bench_threshold = variable("TOV_BENCH_THRESHOLD"),
          .bench_baseline = variable("TOV_BENCH_BASELINE"),
          .bench_save = variable("TOV_BENCH_SAVE"),
          .term = variable("TERM"),
          .msyscon = variable("MSYSCON"),
          .total_shards = variable("TEST_TOTAL_SHARDS"),
          .shard_index = variable("TEST_SHARD_INDEX"),
          .shard_status_file = variable("TEST_SHARD_STATUS_FILE"),
          .results_file = variable("XML_OUTPUT_FILE"),
          .premature_exit_file = variable("TEST_PREMATURE_EXIT_FILE"),
          .engine_filter = variable("TESTBRIDGE_TEST_ONLY"),
          .no_color = [] {
            const char* value = std::getenv("NO_COLOR");
            return value != nullptr && *value != '\0';
          }()};
}

bool stack_traces_wanted(const RunnerEnvironment& environment) {
  return environment.backtrace && *environment.backtrace != "0";
}

}  // namespace tov
