#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tov/assertion_handler.hpp"
#include "tov/check_failure.hpp"
#include "tov/value_text.hpp"

// Assertions on two values, each a check_ form that raises a check failure
// at the call when it does not hold and an expect_ form that reports the
// same and goes on (see assertion_handler.hpp), showing both values (see
// value_text.hpp):
//
//   assertion `left == right` failed
//     left: 1
//    right: 2
//
// Integers compare by value whatever their signedness (-1 < 1u holds), and
// two C strings by their text; everything else by its own operator.
namespace tov {

namespace detail {

// "assertion failed: <condition_text>", out of line and cold.
[[gnu::noinline, gnu::cold]] void that_failed(OnFailure on_failure,
                                              std::string_view condition_text,
                                              SourceLocation location);

}  // namespace detail

// Fails with "assertion failed: <condition_text>" unless `condition` holds.
// TOV_CHECK_THAT (expression_assertion.hpp) writes the text itself.
[[gnu::always_inline]] inline void check_that(bool condition, std::string_view condition_text,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!condition) [[unlikely]] detail::that_failed(detail::OnFailure::Stop, condition_text, location);
}

[[gnu::always_inline]] inline void expect_that(bool condition, std::string_view condition_text,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!condition) [[unlikely]] detail::that_failed(detail::OnFailure::GoOn, condition_text, location);
}

// expect_that's failure: reports it and goes on.
void record_that_failure(std::string_view condition_text, SourceLocation location);

// Raises "assertion `left <operation> right` failed" and the two values,
// labels aligned on their colons.
[[noreturn]] void raise_comparison_failure(std::string_view operation, const std::string& left,
                                           const std::string& right, SourceLocation location);

namespace comparison {

// "assertion `left <operation> right` failed" and the two values.
std::string failure_message(std::string_view operation, const std::string& left,
                            const std::string& right);

template <typename T>
concept Number = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                 !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                 !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

// A C string: a pointer to char, or an array of char (up to its first NUL).
template <typename T>
concept CText = std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>;

template <typename T>
std::string_view text_of(const T& value) {
  if constexpr (std::is_array_v<T>) {
    const std::string_view whole(value, std::extent_v<T>);
    return whole.substr(0, whole.find('\0'));
  } else {
    return value;
  }
}

enum class Operation { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

constexpr std::string_view symbol(Operation operation) {
  constexpr std::string_view symbols[] = {"==", "!=", "<", "<=", ">", ">="};
  return symbols[static_cast<int>(operation)];
}

// Whether `left <operation> right` holds, as the assertions compare.
template <Operation operation, typename Left, typename Right>
constexpr bool holds(const Left& left, const Right& right) {
  if constexpr (Number<Left> && Number<Right>) {
    if constexpr (operation == Operation::Equal) return std::cmp_equal(left, right);
    if constexpr (operation == Operation::NotEqual) return std::cmp_not_equal(left, right);
    if constexpr (operation == Operation::Less) return std::cmp_less(left, right);
    if constexpr (operation == Operation::LessEqual) return std::cmp_less_equal(left, right);
    if constexpr (operation == Operation::Greater) return std::cmp_greater(left, right);
    if constexpr (operation == Operation::GreaterEqual) return std::cmp_greater_equal(left, right);
  } else if constexpr (CText<Left> && CText<Right>) {
    // A null C string is no text: it equals only another null one.
    const void* left_address = left;
    const void* right_address = right;
    if (left_address == nullptr || right_address == nullptr) {
      return holds<operation>(left_address, right_address);
    }
    return holds<operation>(text_of(left), text_of(right));
  } else {
    if constexpr (operation == Operation::Equal) return left == right;
    if constexpr (operation == Operation::NotEqual) return left != right;
    if constexpr (operation == Operation::Less) return left < right;
    if constexpr (operation == Operation::LessEqual) return left <= right;
    if constexpr (operation == Operation::Greater) return left > right;
    if constexpr (operation == Operation::GreaterEqual) return left >= right;
  }
}

// The comparison's failure, out of line and cold.
template <detail::OnFailure on_failure, Operation operation, typename Left, typename Right>
[[gnu::noinline, gnu::cold]] void comparison_failed(detail::Passed<Left> left,
                                                   detail::Passed<Right> right,
                                                   SourceLocation location) {
  detail::assertion_failed(on_failure,
                           failure_message(symbol(operation), value_text(left), value_text(right)),
                           location);
}

template <detail::OnFailure on_failure, Operation operation, typename Left, typename Right>
[[gnu::always_inline]] inline void compare(const Left& left, const Right& right,
                                           SourceLocation location) {
  if (!holds<operation>(left, right)) [[unlikely]] {
    comparison_failed<on_failure, operation, Left, Right>(left, right, location);
  }
}

template <typename T>
using Passed = detail::Passed<T>;

template <Operation operation, typename Left, typename Right>
[[gnu::always_inline]] inline void check_comparison(const Left& left, const Right& right,
                                                    SourceLocation location) {
  compare<detail::OnFailure::Stop, operation>(left, right, location);
}

template <Operation operation, typename Left, typename Right>
[[gnu::always_inline]] inline void expect_comparison(const Left& left, const Right& right,
                                                     SourceLocation location) {
  compare<detail::OnFailure::GoOn, operation>(left, right, location);
}

template <Operation operation, typename Left, typename Right>
void record_comparison_failure(Passed<Left> left, Passed<Right> right, SourceLocation location) {
  comparison_failed<detail::OnFailure::GoOn, operation, Left, Right>(left, right, location);
}

}  // namespace comparison

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::check_comparison<comparison::Operation::Equal>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::Equal>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_not_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::check_comparison<comparison::Operation::NotEqual>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_not_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::NotEqual>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_less(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::check_comparison<comparison::Operation::Less>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::Less>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_less_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::check_comparison<comparison::Operation::LessEqual>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::LessEqual>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_greater(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::check_comparison<comparison::Operation::Greater>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::Greater>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_greater_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::check_comparison<comparison::Operation::GreaterEqual>(left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater_equal(const Left& left, const Right& right,
                                         SourceLocation location = TOV_CURRENT_LOCATION) {
  comparison::expect_comparison<comparison::Operation::GreaterEqual>(left, right, location);
}

}  // namespace tov
