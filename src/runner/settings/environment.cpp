/*
 * Copies the process environment into one RunnerEnvironment, so that later code asks that struct
 * and not the environment itself. A table pairs each variable's name with the field that receives
 * its text, and a single loop over environ looks each entry up there. Values are kept as raw text:
 * numbers and switches are parsed by whoever settles the setting. NO_COLOR stands outside the
 * table because its field is a bool.
 */
#include "runner/settings/environment.hpp"

#include <unistd.h>

#include <array>
#include <string_view>
#include <utility>

#include "text/utf8.hpp"

namespace tov {
namespace {

struct Variable {
  std::string_view name;
  std::optional<std::string> RunnerEnvironment::*value;
};

// A name added here must start with a letter that may_be_ours lets through, or its entry is
// skipped before the table is searched.
constexpr std::array variables{
    Variable{"TOV_TEST_THREADS", &RunnerEnvironment::test_threads},
    Variable{"TOV_TEST_ISOLATION", &RunnerEnvironment::isolation},
    Variable{"TOV_TEST_TIMEOUT", &RunnerEnvironment::time_limit},
    Variable{"TOV_TEST_REPEAT", &RunnerEnvironment::repeat},
    Variable{"TOV_TEST_FAIL_FAST", &RunnerEnvironment::fail_fast},
    Variable{"TOV_TEST_NOCAPTURE", &RunnerEnvironment::no_capture},
    Variable{"TOV_BACKTRACE", &RunnerEnvironment::backtrace},
    Variable{"TOV_MIN_STACK", &RunnerEnvironment::min_stack},
    Variable{"TOV_EXPERIMENTAL", &RunnerEnvironment::experimental},
    Variable{"TOV_BENCH_BUDGET", &RunnerEnvironment::bench_budget},
    Variable{"TOV_BENCH_THRESHOLD", &RunnerEnvironment::bench_threshold},
    Variable{"TOV_BENCH_BASELINE", &RunnerEnvironment::bench_baseline},
    Variable{"TOV_BENCH_SAVE", &RunnerEnvironment::bench_save},
    Variable{"TERM", &RunnerEnvironment::term},
    Variable{"MSYSCON", &RunnerEnvironment::msyscon},
    Variable{"TEST_TOTAL_SHARDS", &RunnerEnvironment::total_shards},
    Variable{"TEST_SHARD_INDEX", &RunnerEnvironment::shard_index},
    Variable{"TEST_SHARD_STATUS_FILE", &RunnerEnvironment::shard_status_file},
    Variable{"XML_OUTPUT_FILE", &RunnerEnvironment::results_file},
    Variable{"TEST_PREMATURE_EXIT_FILE", &RunnerEnvironment::premature_exit_file},
    Variable{"TESTBRIDGE_TEST_ONLY", &RunnerEnvironment::engine_filter},
};
constexpr std::string_view no_color = "NO_COLOR";

// Whether `name` may be one of ours: most of an environment is not, and is
// passed over at its first letter.
bool may_be_ours(std::string_view name) {
  return !name.empty() && (name[0] == 'T' || name[0] == 'M' || name[0] == 'X' || name[0] == 'N');
}

}  // namespace

// One pass over the environment, not a search of it for each variable: the
// first entry of a name counts, as getenv's would.
RunnerEnvironment read_runner_environment() {
  RunnerEnvironment environment;
  // One flag for each row of the table, at the same index, and a last one for NO_COLOR.
  std::array<bool, variables.size() + 1> seen{};
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = text.substr(0, equals);
    if (!may_be_ours(name)) continue;
    const std::string_view value = text.substr(equals + 1);
    if (name == no_color) {
      // The first NO_COLOR decides even when it is empty: after `NO_COLOR=`, a second entry
      // `NO_COLOR=1` changes nothing.
      if (!std::exchange(seen.back(), true)) environment.no_color = !value.empty();
      continue;
    }
    // The flag is set before the value is checked, so a first entry with invalid UTF-8 still uses
    // up the name, and a valid duplicate after it is ignored.
    for (std::size_t at = 0; at < variables.size(); ++at) {
      if (name != variables[at].name) continue;
      // A value that is not valid UTF-8 counts as unset.
      if (!std::exchange(seen[at], true) && is_valid_utf8(value)) {
        environment.*variables[at].value = std::string(value);
      }
      break;
    }
  }
  return environment;
}

bool stack_traces_wanted(const RunnerEnvironment& environment) {
  // Unset gives false, but set and empty gives true, since the empty text differs from "0".
  return environment.backtrace && *environment.backtrace != "0";
}

}  // namespace tov
