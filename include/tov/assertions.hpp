/*
 * Sends every assertion to one of two shared handlers: a plain condition is tested here and
 * reaches detail::that_failed when false, while two-value forms pass their operands straight to
 * detail::comparison::compare. Two template arguments tell the comparisons apart, OnFailure (Stop
 * for check_, GoOn for expect_) and Operation, so a new relation needs its own Operation and a
 * group of four functions. Within a group the third argument's type picks the overload: a source
 * location, or a message with the location after it. The functions share no state and need no
 * order of calls.
 */
#pragma once

#include "tov/language_version.hpp"

#include <string_view>

#include "tov/check_failure.hpp"
#include "tov/detail/assertion_handler.hpp"
#include "tov/detail/comparison.hpp"
#include "tov/value_text.hpp"

// Assertions on two values, each a check_ form that raises a check failure
// at the call when it does not hold and an expect_ form that reports the
// same and goes on, showing both values (see value_text.hpp):
//
//   assertion `left == right` failed
//     left: 1
//    right: 2
//
// Integers compare by value whatever their signedness (-1 < 1u holds), and
// two C strings by their text; everything else by its own operator. Each
// also takes a message (tov::message) before the location.
namespace tov {

// Fails with "assertion failed: <condition_text>" unless `condition` holds.
// TOV_CHECK_THAT (expression_assertion.hpp) writes the text itself.
[[gnu::always_inline]] inline void check_that(bool condition, std::string_view condition_text,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  // A condition that holds costs this one branch, as the text is a view that is handed on only on
  // failure. With Stop, the statement after a failed call is not reached, so later lines may rely
  // on the condition.
  if (!condition) [[unlikely]] detail::that_failed(detail::OnFailure::Stop, condition_text, location);
}

// Control returns to the caller after a failure, so the code that follows must still cope with a
// false condition: after expect_that(pointer != nullptr, ...) the pointer may be null.
[[gnu::always_inline]] inline void expect_that(bool condition, std::string_view condition_text,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!condition) [[unlikely]] detail::that_failed(detail::OnFailure::GoOn, condition_text, location);
}

// The result of tov::message gets here through its conversion to MessageRef, which holds the
// address of the Message and no text. A temporary Message lives to the end of the calling
// statement, long enough for the handler to read it.
[[gnu::always_inline]] inline void check_that(bool condition, std::string_view condition_text,
                                              detail::MessageRef message,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!condition) [[unlikely]] {
    // The braces join location and message into one argument, in the place where the overload
    // without a message passes the bare location.
    detail::that_failed(detail::OnFailure::Stop, condition_text, {location, message});
  }
}

// The message's parts are ordinary arguments, so they are evaluated even when the condition holds;
// only their formatting is saved.
[[gnu::always_inline]] inline void expect_that(bool condition, std::string_view condition_text,
                                               detail::MessageRef message,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!condition) [[unlikely]] {
    detail::that_failed(detail::OnFailure::GoOn, condition_text, {location, message});
  }
}

// Operands are bound by reference and their types may differ: check_equal(element_count({8, 16}),
// 128) compares a 16-bit count with an int and holds, 8 * 16 being 128.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_equal(const Left& left, const Right& right,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::Equal>(
      left, right, location);
}

// The location stays last so that it can be left to its default, which is evaluated at the call. A
// helper that wraps this call must take a location of its own and pass it on, or failures point
// into the helper.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_equal(const Left& left, const Right& right,
                                               detail::MessageRef message,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::Equal>(
      left, right, {location, message});
}

// Suits a loop over elements: for 1, 2, 3, 5, 8 against 1, 2, 4, 5, 9, a call per index reports
// both index 2 (3 and 4) and index 4 (8 and 9), where check_equal would stop at index 2.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_equal(const Left& left, const Right& right,
                                                SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::Equal>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_equal(const Left& left, const Right& right,
                                                detail::MessageRef message,
                                                SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::Equal>(
      left, right, {location, message});
}

// There is no tolerance: check_not_equal(0.1 + 0.2, 0.3) holds because the double sum lies just
// above 0.3. Nor does a sign get lost: -1 and 4294967295u differ here, though the built-in ==
// converts -1 to that value and finds them equal.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_not_equal(const Left& left, const Right& right,
                                                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::NotEqual>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_not_equal(const Left& left, const Right& right,
                                                   detail::MessageRef message,
                                                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::NotEqual>(
      left, right, {location, message});
}

// A floating-point NaN is unequal even to itself, so comparing one with itself holds here and
// fails in expect_equal.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_not_equal(
    const Left& left, const Right& right, SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::NotEqual>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_not_equal(
    const Left& left, const Right& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::NotEqual>(
      left, right, {location, message});
}

// Strict, so 3 and 3 fail. As a guard on an index it covers the upper end only: a signed index of
// -1 is less than any unsigned size by value and passes, so the lower end needs its own check.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_less(const Left& left, const Right& right,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::Less>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_less(const Left& left, const Right& right,
                                              detail::MessageRef message,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::Less>(
      left, right, {location, message});
}

// No guard for an access that follows: when the index is not less than the size, the failure is
// reported and the next line still runs with that index.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less(const Left& left, const Right& right,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::Less>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less(const Left& left, const Right& right,
                                               detail::MessageRef message,
                                               SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::Less>(
      left, right, {location, message});
}

// Equal operands pass. check_less_equal(-1, 1u) holds, where the built-in <= would turn -1 into
// 4294967295 and be false.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_less_equal(
    const Left& left, const Right& right, SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::LessEqual>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_less_equal(
    const Left& left, const Right& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::LessEqual>(
      left, right, {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less_equal(
    const Left& left, const Right& right, SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::LessEqual>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_less_equal(
    const Left& left, const Right& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::LessEqual>(
      left, right, {location, message});
}

// Tests the same relation as check_less with its operands swapped, but the report shows left and
// right as they were given.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_greater(const Left& left, const Right& right,
                                                 SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::Greater>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_greater(const Left& left, const Right& right,
                                                 detail::MessageRef message,
                                                 SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::Greater>(
      left, right, {location, message});
}

// Mixed floating-point types are compared without rounding to the narrower one: 0.1f widened to
// double is slightly above 0.1, so expect_greater(0.1f, 0.1) holds.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater(const Left& left, const Right& right,
                                                  SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::Greater>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater(const Left& left, const Right& right,
                                                  detail::MessageRef message,
                                                  SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::Greater>(
      left, right, {location, message});
}

// Equal operands pass, and signs are kept: check_greater_equal(0u, -1) holds, while the built-in
// >= would compare 0 with 4294967295.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_greater_equal(
    const Left& left, const Right& right, SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::GreaterEqual>(
      left, right, location);
}

// A message kept in a variable refers to its lvalue parts, and its text is formed on failure: if a
// row number goes from 1 to 2 after the message is made, a later failure shows 2.
template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_greater_equal(
    const Left& left, const Right& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::Stop, detail::comparison::Operation::GreaterEqual>(
      left, right, {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater_equal(
    const Left& left, const Right& right, SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::GreaterEqual>(
      left, right, location);
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_greater_equal(
    const Left& left, const Right& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  // The two enumerators must agree with the function's name. A wrong one still compiles, and the
  // assertion then tests another relation or stops where it should go on.
  detail::comparison::compare<detail::OnFailure::GoOn, detail::comparison::Operation::GreaterEqual>(
      left, right, {location, message});
}

}  // namespace tov
