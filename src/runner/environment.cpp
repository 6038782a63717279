/*
 * Copies the runner's environment variables into a RunnerEnvironment, independent of later changes
 * to the environment.
 */
#include "runner/environment.hpp"

#include <cstdlib>

#include "check_failure/utf8.hpp"

namespace tov {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

RunnerEnvironment read_runner_environment() {
  // The order must match RunnerEnvironment's fields: all share one type, so a swap would still
  // compile.
  return {variable("TOV_TEST_THREADS"), variable("TOV_TEST_NOCAPTURE"),
          variable("TOV_EXPERIMENTAL"), variable("TERM"),
          variable("MSYSCON"),          variable("TOV_MIN_STACK")};
}

}  // namespace tov
