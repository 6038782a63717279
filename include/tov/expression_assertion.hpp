#pragma once

#include "tov/language_version.hpp"

#include "tov/assertion_message.hpp"
#include "tov/detail/expression.hpp"
#include "tov/source_location.hpp"

// TOV_CHECK_THAT(expression): raises a check failure at the macro when the
// expression is false, with the expression's text, and both sides when it
// is a comparison:
//
//   TOV_CHECK_THAT(rows * 2 == columns);
//
//   assertion failed: rows * 2 == columns
//     left: 8
//    right: 16
//
// A comparison (==, !=, <, <=, >, >=) compares as check_equal and its kin
// do. The expression is split by `<=>`, which binds more loosely than
// arithmetic and shifts but more tightly than the comparisons, so that
// `a + 1 == b` keeps `a + 1` whole (and no compiler suggests parentheses, as
// it would for a comparison); `&&`, `||`, `<=>` and chained comparisons are
// refused at compile time: put them in parentheses, which makes the whole a
// single value.
#define TOV_CHECK_THAT(...)                                                                    \
  ::tov::detail::check_expression(::tov::detail::expression::Start{} <=> __VA_ARGS__,          \
                                  #__VA_ARGS__, TOV_CURRENT_LOCATION)

// TOV_CHECK_THAT's keep-going form.
#define TOV_EXPECT_THAT(...)                                                                   \
  ::tov::detail::expect_expression(::tov::detail::expression::Start{} <=> __VA_ARGS__,         \
                                   #__VA_ARGS__, TOV_CURRENT_LOCATION)

// TOV_CHECK_MESSAGE(condition, parts...): TOV_CHECK_THAT with a message,
// tov::message(parts...), under its failure:
//
//   TOV_CHECK_MESSAGE(sum == expected, "row ", row);
//
//   assertion failed: sum == expected
//     left: 7
//    right: 8
//   message: row 3
//
// The condition is the first argument: one with a comma outside
// parentheses goes in parentheses, and is then shown as a single value.
#define TOV_CHECK_MESSAGE(condition, ...)                           \
  ::tov::detail::check_expression(                                  \
      ::tov::detail::expression::Start{} <=> condition, #condition, \
      ::tov::detail::FailureSite(TOV_CURRENT_LOCATION, ::tov::message(__VA_ARGS__)))

// TOV_CHECK_MESSAGE's keep-going form.
#define TOV_EXPECT_MESSAGE(condition, ...)                          \
  ::tov::detail::expect_expression(                                 \
      ::tov::detail::expression::Start{} <=> condition, #condition, \
      ::tov::detail::FailureSite(TOV_CURRENT_LOCATION, ::tov::message(__VA_ARGS__)))
