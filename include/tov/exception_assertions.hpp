#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "tov/check_failure.hpp"
#include "tov/detail/assertion_handler.hpp"

// tov::check_throws<E>(call): raises a check failure at the call unless
// `call()` throws an exception of type E (or derived from it); given a
// text, the exception's what() must also contain it. A check failure raised
// by `call` stays a failure of the check; tov::check_raises_failure
// (failure_assertions.hpp) is the assertion that expects one.
// tov::expect_throws<E>(call) reports the same and goes on, after a check
// failure `call` raises too. Each takes a message (tov::message) before
// the location.
//
//   tov::check_throws<std::out_of_range>([&] { values.at(3); }, "__n");
//
//   assertion failed: expected an exception of type std::out_of_range, none was thrown
namespace tov {

namespace detail {

[[gnu::cold]] void nothing_thrown(OnFailure on_failure, const std::type_info& expected,
                                  FailureSite site);

// Call inside a catch handler: names the exception being handled.
[[gnu::cold]] void other_exception_thrown(OnFailure on_failure, const std::type_info& expected,
                                          FailureSite site);

void exception_text(OnFailure on_failure, const std::type_info& thrown, const char* what,
                    std::string_view expected_text, FailureSite site);

template <OnFailure on_failure, typename Exception, std::invocable Call>
void assert_throws(Call&& call, std::string_view expected_text, FailureSite site) {
  static_assert(!std::is_same_v<Exception, CheckFailure>,
                "a check failure is expected with tov::check_raises_failure");
  try {
    std::forward<Call>(call)();
  } catch (const CheckFailure& failure) {
    failure_passed_through(on_failure, failure);
    return;
  } catch (const Exception& exception) {
    if constexpr (requires { exception.what(); }) {
      exception_text(on_failure, typeid(exception), exception.what(), expected_text, site);
    } else if (!expected_text.empty()) {
      exception_text(on_failure, typeid(exception), nullptr, expected_text, site);
    }
    return;
  } catch (...) {
    other_exception_thrown(on_failure, typeid(Exception), site);
    return;
  }
  nothing_thrown(on_failure, typeid(Exception), site);
}

}  // namespace detail

template <typename Exception, std::invocable Call>
void check_throws(Call&& call, std::string_view expected_text,
                  SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::assert_throws<detail::OnFailure::Stop, Exception>(std::forward<Call>(call),
                                                            expected_text, location);
}

template <typename Exception, std::invocable Call>
void check_throws(Call&& call, SourceLocation location = TOV_CURRENT_LOCATION) {
  check_throws<Exception>(std::forward<Call>(call), std::string_view(), location);
}

template <typename Exception, std::invocable Call>
void check_throws(Call&& call, std::string_view expected_text, detail::MessageRef message,
                  SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::assert_throws<detail::OnFailure::Stop, Exception>(std::forward<Call>(call), expected_text,
                                                            {location, message});
}

template <typename Exception, std::invocable Call>
void check_throws(Call&& call, detail::MessageRef message,
                  SourceLocation location = TOV_CURRENT_LOCATION) {
  check_throws<Exception>(std::forward<Call>(call), std::string_view(), message, location);
}

template <typename Exception, std::invocable Call>
void expect_throws(Call&& call, std::string_view expected_text,
                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::assert_throws<detail::OnFailure::GoOn, Exception>(std::forward<Call>(call),
                                                            expected_text, location);
}

template <typename Exception, std::invocable Call>
void expect_throws(Call&& call, SourceLocation location = TOV_CURRENT_LOCATION) {
  expect_throws<Exception>(std::forward<Call>(call), std::string_view(), location);
}

template <typename Exception, std::invocable Call>
void expect_throws(Call&& call, std::string_view expected_text, detail::MessageRef message,
                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::assert_throws<detail::OnFailure::GoOn, Exception>(std::forward<Call>(call), expected_text,
                                                            {location, message});
}

template <typename Exception, std::invocable Call>
void expect_throws(Call&& call, detail::MessageRef message,
                   SourceLocation location = TOV_CURRENT_LOCATION) {
  expect_throws<Exception>(std::forward<Call>(call), std::string_view(), message, location);
}

}  // namespace tov
