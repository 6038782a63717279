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
          .no_capture = variable("TOV_TEST_NOCAPTURE"),
          .backtrace = variable("TOV_BACKTRACE"),
          .min_stack = variable("TOV_MIN_STACK"),
          .experimental = variable("TOV_EXPERIMENTAL"),
          .term = variable("TERM"),
          .msyscon = variable("MSYSCON"),
          .no_color = [] {
            const char* value = std::getenv("NO_COLOR");
            return value != nullptr && *value != '\0';
          }()};
}

bool stack_traces_wanted(const RunnerEnvironment& environment) {
  return environment.backtrace && *environment.backtrace != "0";
}

}  // namespace tov
