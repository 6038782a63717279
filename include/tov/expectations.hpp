#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tov/assertions.hpp"
#include "tov/exception_assertions.hpp"
#include "tov/expression_assertion.hpp"
#include "tov/failure_assertions.hpp"
#include "tov/near_assertion.hpp"

// Keep-going forms of every assertion: tov::expect_equal beside
// tov::check_equal, and so on. One that does not hold writes the report its
// check_ form would, and the check goes on; the check fails when it ends,
// its failure section holding every report in order. One that holds costs
// what the check_ form costs, give or take an instruction or three.
//
//   for (const auto& [index, want] : expected) {
//     tov::expect_equal(buffer[index], want);  // every wrong element reported
//   }
namespace tov {

// Called where a check failure raised by an expectation's assertion is
// caught: the failure is recorded and the check goes on. Inside
// check_raises_failure the failure goes on to that assertion instead.
void went_on_after(const CheckFailure& failure);

// Runs `call` (an assertion) so that a check failure it raises is reported
// and recorded instead of ending the check.
template <std::invocable Call>
[[gnu::always_inline]] inline void keep_going(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const CheckFailure& failure) {
    went_on_after(failure);
  }
}

namespace comparison {

// The check_ form inline, so that one that holds costs just what it does:
// a try block costs nothing until something is thrown, and compilers are
// told to inline a function that has one.
template <Operation operation, typename Left, typename Right>
[[gnu::always_inline]] inline void expect_comparison(const Left& left, const Right& right,
                                                     SourceLocation location) {
  try {
    check_comparison<operation>(left, right, location);
  } catch (const CheckFailure& failure) {
    went_on_after(failure);
  }
}

}  // namespace comparison

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_equal(const Left& left, const Right& right,
                  SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::Equal>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_not_equal(const Left& left, const Right& right,
                      SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::NotEqual>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less(const Left& left, const Right& right,
                 SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::Less>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less_equal(const Left& left, const Right& right,
                       SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::LessEqual>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater(const Left& left, const Right& right,
                    SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::Greater>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater_equal(const Left& left, const Right& right,
                          SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::GreaterEqual>(left, right, location);
}

[[gnu::always_inline]] inline void expect_that(bool condition, std::string_view condition_text,
                        SourceLocation location = TOV_CURRENT_LOCATION) {
  keep_going([&] { check_that(condition, condition_text, location); });
}

[[gnu::always_inline]] inline void expect_near(double left, double right, Tolerance tolerance,
                        SourceLocation location = TOV_CURRENT_LOCATION) {
  keep_going([&] { check_near(left, right, tolerance, location); });
}

template <typename Exception, std::invocable Call>
void expect_throws(Call&& call, std::string_view expected_text,
                   SourceLocation location = TOV_CURRENT_LOCATION) {
  keep_going([&] { check_throws<Exception>(std::forward<Call>(call), expected_text, location); });
}

template <typename Exception, std::invocable Call>
void expect_throws(Call&& call, SourceLocation location = TOV_CURRENT_LOCATION) {
  expect_throws<Exception>(std::forward<Call>(call), std::string_view(), location);
}

template <std::invocable Call>
void expect_raises_failure(Call&& call, std::string_view expected_text = {},
                           SourceLocation location = TOV_CURRENT_LOCATION) {
  keep_going([&] { check_raises_failure(std::forward<Call>(call), expected_text, location); });
}

template <typename Expression>
void expect_expression(const Expression& expression, std::string_view text,
                       SourceLocation location) {
  keep_going([&] { check_expression(expression, text, location); });
}

}  // namespace tov

// TOV_CHECK_THAT's keep-going form.
#define TOV_EXPECT_THAT(...)                                                            \
  ::tov::expect_expression(::tov::expression::Start{} <=> __VA_ARGS__, #__VA_ARGS__,    \
                           TOV_CURRENT_LOCATION)
