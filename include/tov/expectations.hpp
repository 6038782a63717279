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
// no more than the check_ form: the report is made in a cold function.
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

// Out of line and cold: the caller of an expectation that holds pays the
// comparison and its branch alone, as the check_ form does.
// Small values go by value, so that a constant operand need not be stored
// where a reference could point at it.
template <typename T>
using Passed = std::conditional_t<std::is_trivially_copyable_v<T> && !std::is_array_v<T> &&
                                      sizeof(T) <= 2 * sizeof(void*),
                                  T, const T&>;

template <Operation operation, typename Left, typename Right>
[[gnu::noinline, gnu::cold]] void record_comparison_failure(Passed<Left> left, Passed<Right> right,
                                                           SourceLocation location) {
  record_failure(failure_message(symbol(operation), value_text(left), value_text(right)), location);
}

template <Operation operation, typename Left, typename Right>
[[gnu::always_inline]] inline void expect_comparison(const Left& left, const Right& right,
                                                     SourceLocation location) {
  if (!holds<operation>(left, right)) [[unlikely]] {
    record_comparison_failure<operation, Left, Right>(left, right, location);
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

// Reports "assertion failed: <condition_text>" and goes on.
[[gnu::noinline, gnu::cold]] void record_that_failure(std::string_view condition_text,
                                                      SourceLocation location);

[[gnu::always_inline]] inline void expect_that(bool condition, std::string_view condition_text,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!condition) [[unlikely]] record_that_failure(condition_text, location);
}

// Out of line as check_near is, with its try block inside: one call either way.
void expect_near(double left, double right, Tolerance tolerance,
                 SourceLocation location = TOV_CURRENT_LOCATION);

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

template <typename Left, typename Right>
[[gnu::noinline, gnu::cold]] void record_expression_failure(
    const expression::Comparison<Left, Right>& comparison, std::string_view text,
    SourceLocation location) {
  record_failure(expression::failure_message(text, value_text(comparison.left),
                                             value_text(comparison.right)),
                 location);
}

template <typename T>
[[gnu::noinline, gnu::cold]] void record_expression_failure(const expression::Operand<T>&,
                                                            std::string_view text,
                                                            SourceLocation location) {
  record_failure("assertion failed: " + std::string(text), location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_expression(
    const expression::Comparison<Left, Right>& comparison, std::string_view text,
    SourceLocation location) {
  if (!comparison.holds) [[unlikely]] record_expression_failure(comparison, text, location);
}

template <typename T>
[[gnu::always_inline]] inline void expect_expression(const expression::Operand<T>& operand,
                                                     std::string_view text,
                                                     SourceLocation location) {
  if (!static_cast<bool>(operand.value)) [[unlikely]] {
    record_expression_failure(operand, text, location);
  }
}

}  // namespace tov

// TOV_CHECK_THAT's keep-going form.
#define TOV_EXPECT_THAT(...)                                                            \
  ::tov::expect_expression(::tov::expression::Start{} <=> __VA_ARGS__, #__VA_ARGS__,    \
                           TOV_CURRENT_LOCATION)
