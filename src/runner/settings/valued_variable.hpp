#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runner/runner_error.hpp"
#include "runner/settings/environment.hpp"

namespace tov {

// One of the runner's own variables whose value is read as a setting (not
// a switch, for which every value means something): its name, where its
// text is kept, how its text is read and what the refusal says it should
// be. Every such variable is read through read_value, so each refuses a
// value it cannot read the same way.
template <class Value>
struct ValuedVariable {
  std::string_view name;
  std::optional<std::string> RunnerEnvironment::*text;
  std::optional<Value> (*parse)(const std::string& text);
  std::string_view should_be;
};

// The variable's value, or none when it is unset. Throws RunnerError
// ("NAME is `TEXT`, should be SHOULD_BE": one error line and status 101)
// when its text is not one of its values.
template <class Value>
std::optional<Value> read_value(const ValuedVariable<Value>& variable,
                                const RunnerEnvironment& environment) {
  const std::optional<std::string>& text = environment.*variable.text;
  if (!text) return std::nullopt;
  std::optional<Value> value = variable.parse(*text);
  if (!value) {
    throw RunnerError(std::string(variable.name) + " is `" + *text + "`, should be " +
                      std::string(variable.should_be));
  }
  return value;
}

}  // namespace tov
