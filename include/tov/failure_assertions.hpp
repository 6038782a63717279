#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "tov/check_failure.hpp"
#include "tov/detail/assertion_handler.hpp"

// tov::check_raises_failure(call): raises a check failure at the call unless
// `call()` raises one (an assertion, a guard, tov::raise_failure); given a
// text, the failure's message must also contain it. The failure expected is
// neither reported nor counted against the check. Returns its message.
//
//   tov::check_raises_failure([] { tov::checked_add<std::uint8_t>(200, 100); },
//                             "attempt to add with overflow");
//
//   assertion failed: expected a check failure, none was raised
namespace tov {

namespace detail {

// Calls `call(context)` with the thread expecting a check failure: the
// message of the one raised, if any.
std::optional<std::string> expected_failure_message(void (*call)(void*), void* context);

// The message of the failure raised, judged against `expected_text`.
std::string raised_failure_message(OnFailure on_failure, const std::optional<std::string>& message,
                                   std::string_view expected_text, FailureSite site);

template <OnFailure on_failure, std::invocable Call>
std::string assert_raises_failure(Call&& call, std::string_view expected_text, FailureSite site) {
  using Callable = std::remove_reference_t<Call>;
  return raised_failure_message(
      on_failure,
      expected_failure_message([](void* context) { (*static_cast<Callable*>(context))(); },
                               const_cast<void*>(static_cast<const void*>(&call))),
      expected_text, site);
}

}  // namespace detail

template <std::invocable Call>
std::string check_raises_failure(Call&& call, std::string_view expected_text = {},
                                 SourceLocation location = TOV_CURRENT_LOCATION) {
  return detail::assert_raises_failure<detail::OnFailure::Stop>(std::forward<Call>(call),
                                                                expected_text, location);
}

// Reports the same and goes on.
template <std::invocable Call>
void expect_raises_failure(Call&& call, std::string_view expected_text = {},
                           SourceLocation location = TOV_CURRENT_LOCATION) {
  (void)detail::assert_raises_failure<detail::OnFailure::GoOn>(std::forward<Call>(call),
                                                               expected_text, location);
}

// With a message (tov::message) before the location.
template <std::invocable Call>
std::string check_raises_failure(Call&& call, std::string_view expected_text,
                                 detail::MessageRef message,
                                 SourceLocation location = TOV_CURRENT_LOCATION) {
  return detail::assert_raises_failure<detail::OnFailure::Stop>(std::forward<Call>(call),
                                                                expected_text, {location, message});
}

template <std::invocable Call>
std::string check_raises_failure(Call&& call, detail::MessageRef message,
                                 SourceLocation location = TOV_CURRENT_LOCATION) {
  return check_raises_failure(std::forward<Call>(call), std::string_view(), message, location);
}

template <std::invocable Call>
void expect_raises_failure(Call&& call, std::string_view expected_text, detail::MessageRef message,
                           SourceLocation location = TOV_CURRENT_LOCATION) {
  (void)detail::assert_raises_failure<detail::OnFailure::GoOn>(std::forward<Call>(call),
                                                               expected_text, {location, message});
}

template <std::invocable Call>
void expect_raises_failure(Call&& call, detail::MessageRef message,
                           SourceLocation location = TOV_CURRENT_LOCATION) {
  expect_raises_failure(std::forward<Call>(call), std::string_view(), message, location);
}

}  // namespace tov
