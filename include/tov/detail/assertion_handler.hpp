#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <string_view>
#include <type_traits>

#include "tov/assertion_message.hpp"
#include "tov/check_failure.hpp"
#include "tov/detail/message_ref.hpp"

// The one handler behind every assertion. Each assertion is written once,
// over what to do when it does not hold, and has two thin fronts:
// tov::check_X stops (the failure is raised and ends the check) and
// tov::expect_X goes on (the failure is reported and recorded, and the check
// fails when it ends). Inside check_raises_failure both throw the failure to
// that assertion. An assertion tests inline and makes its message in a cold
// function, so that one that holds costs its test and a branch. Every
// assertion takes a message (tov::message) last but for its location, and
// hands it on to the handler with the location as a FailureSite, so that
// the handler alone writes it.
namespace tov::detail {

enum class OnFailure : bool { Stop, GoOn };

// The failure an assertion found, at the site, with the site's message
// under it.
[[gnu::cold]] void assertion_failed(OnFailure on_failure, std::string message, FailureSite site);

// "assertion failed: <condition_text>", out of line and cold: check_that's
// failure, and that of an expression that is no comparison.
[[gnu::noinline, gnu::cold]] void that_failed(OnFailure on_failure, std::string_view condition_text,
                                              FailureSite site);

// Called where a check failure raised inside a keep-going assertion is
// caught: the failure is recorded and the check goes on. Inside
// check_raises_failure the failure goes on to that assertion instead.
void went_on_after(const CheckFailure& failure);

// Call inside a catch handler for `failure`, raised by the code an assertion
// runs (check_throws's call): with Stop it goes on unwinding, with GoOn the
// check goes on.
[[gnu::cold]] void failure_passed_through(OnFailure on_failure, const CheckFailure& failure);

// How an operand reaches an assertion's cold function: small values by
// value, so that a constant operand need not be stored where a reference
// could point at it.
template <typename T>
using Passed = std::conditional_t<std::is_trivially_copyable_v<T> && !std::is_array_v<T> &&
                                      sizeof(T) <= 2 * sizeof(void*),
                                  T, const T&>;

}  // namespace tov::detail
