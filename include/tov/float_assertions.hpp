/*
 * Assertions that two floating-point values lie close enough, either by counting representable
 * steps between their bit patterns or by a tolerance scaled to their size. The public functions
 * reduce their arguments to one of two shared comparisons: the ULP forms pass raw bits widened to
 * 64 bits with a format that says how to read them, the relative forms pass doubles. The
 * comparison tests the pair at the call and hands a miss to an out-of-line reporter. Whether a
 * miss stops the check or lets it go on is a template argument fixed by the check_ or expect_
 * name.
 */
#pragma once

#include "tov/language_version.hpp"

#include <cstdint>
#include <type_traits>

#include "tov/detail/assertion_handler.hpp"
#include "tov/float_tolerance.hpp"

// One pair of floating-point values compared in units in the last place or
// relative to the larger magnitude, under the rules of float_tolerance.hpp:
//
//   tov::check_ulp(1.0f + 1e-7f, 1.0f);          // within 4 ULPs
//   tov::check_half_ulp(0x3c01, 0x3c00, 1);      // IEEE half bits
//   tov::check_relative(1000.0, 1000.5, 1e-3);
//
//   assertion `left == right within 4 ULPs` failed
//    left: 1.0000006
//   right: 1
//   apart: 5 ULPs
//
// The values tested inline; the message made in a cold function.
namespace tov {

namespace detail {

// Takes the mode as an ordinary argument, so one compiled reporter serves both the check_ and
// expect_ forms. It is not declared noreturn, since the GoOn form has to come back to its caller.
// The bits mean nothing without the format, so the two travel together.
[[gnu::cold]] void ulp_failed(OnFailure on_failure, std::uint64_t left, std::uint64_t right,
                              FloatFormat format, std::uint32_t count, FailureSite site);
[[gnu::cold]] void relative_failed(OnFailure on_failure, double left, double right,
                                   double tolerance, FailureSite site);

// Knows nothing of the operands' C++ type: float, double, half and bfloat16 all arrive as 64-bit
// integers. Both sides must be encoded in the one format given, which the callers here ensure by
// giving both operands the same type or the same fixed format.
template <OnFailure on_failure>
[[gnu::always_inline]] inline void compare_ulp(std::uint64_t left, std::uint64_t right,
                                               FloatFormat format, std::uint32_t count,
                                               FailureSite site) {
  // For 1.0f + 1e-7f against 1.0f the bits are 0x3f800001 and 0x3f800000, one step apart, so a
  // count of 4 accepts them. Nothing follows the report, so in the GoOn mode control simply
  // returns to the statement after the assertion.
  if (!within(ulps_apart(left, right, format), count)) [[unlikely]] {
    ulp_failed(on_failure, left, right, format, count, site);
  }
}

// The counterpart of compare_ulp for values that are already numbers: no format is needed, as both
// sides are doubles by the time they get here.
template <OnFailure on_failure>
[[gnu::always_inline]] inline void compare_relative(double left, double right, double tolerance,
                                                    FailureSite site) {
  if (!relatively_near(left, right, tolerance)) [[unlikely]] {
    relative_failed(on_failure, left, right, tolerance, site);
  }
}

// One default for every format, though the slack it gives differs widely. Just above 1.0, 4 ULPs
// are about 4.8e-7 for float (4 / 2^23), about 0.004 for half (4 / 1024) and about 0.03 for
// bfloat16 (4 / 128).
inline constexpr std::uint32_t default_ulps = 4;

// An exact match, so integers and long double are refused at compile time. The assertions take T
// by value, so a const float argument still deduces plain float and is accepted.
template <typename T>
concept UlpFloat = std::is_same_v<T, float> || std::is_same_v<T, double>;

}  // namespace detail

// Both operands of one type, float or double: a float against a double is
// refused rather than rounded. Each assertion here takes a message
// (tov::message) after the count or tolerance, or in the count's place.
template <detail::UlpFloat T>
[[gnu::always_inline]] inline void check_ulp(T left, T right,
                                             std::uint32_t count = detail::default_ulps,
                                             SourceLocation location = TOV_CURRENT_LOCATION) {
  // The location is handed on as received, because taking it afresh here would name this header
  // instead of the assertion's caller. It converts to a FailureSite without a message.
  detail::compare_ulp<detail::OnFailure::Stop>(detail::bits_of(left), detail::bits_of(right),
                                               detail::format_of<T>(), count, location);
}

// The count has no default here and the message is required, so a call with just two operands can
// match only the overload above.
template <detail::UlpFloat T>
[[gnu::always_inline]] inline void check_ulp(T left, T right, std::uint32_t count,
                                             detail::MessageRef message,
                                             SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::Stop>(detail::bits_of(left), detail::bits_of(right),
                                               detail::format_of<T>(), count, {location, message});
}

template <detail::UlpFloat T>
[[gnu::always_inline]] inline void check_ulp(T left, T right, detail::MessageRef message,
                                             SourceLocation location = TOV_CURRENT_LOCATION) {
  // The braces build the FailureSite from location and message together. The default count is
  // spelled out because the message stands where the count would be.
  detail::compare_ulp<detail::OnFailure::Stop>(detail::bits_of(left), detail::bits_of(right),
                                               detail::format_of<T>(), detail::default_ulps,
                                               {location, message});
}

// Returns nothing, so code after it cannot tell whether the values were near; a step that relies
// on their closeness needs check_ulp instead.
template <detail::UlpFloat T>
[[gnu::always_inline]] inline void expect_ulp(T left, T right,
                                              std::uint32_t count = detail::default_ulps,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(detail::bits_of(left), detail::bits_of(right),
                                               detail::format_of<T>(), count, location);
}

template <detail::UlpFloat T>
[[gnu::always_inline]] inline void expect_ulp(T left, T right, std::uint32_t count,
                                              detail::MessageRef message,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(detail::bits_of(left), detail::bits_of(right),
                                               detail::format_of<T>(), count, {location, message});
}

template <detail::UlpFloat T>
[[gnu::always_inline]] inline void expect_ulp(T left, T right, detail::MessageRef message,
                                              SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(detail::bits_of(left), detail::bits_of(right),
                                               detail::format_of<T>(), detail::default_ulps,
                                               {location, message});
}

// IEEE half-precision values given as their bits.
[[gnu::always_inline]] inline void check_half_ulp(std::uint16_t left, std::uint16_t right,
                                                  std::uint32_t count = detail::default_ulps,
                                                  SourceLocation location = TOV_CURRENT_LOCATION) {
  // The operands are encodings, not numbers: 1.0 is passed as 0x3c00. A floating-point argument
  // would be converted by value, 1.0f becoming the integer 1. The widening to 64 bits fills with
  // zeros, so the 16 bits arrive unchanged.
  detail::compare_ulp<detail::OnFailure::Stop>(left, right, detail::half_format, count, location);
}

[[gnu::always_inline]] inline void check_half_ulp(std::uint16_t left, std::uint16_t right,
                                                  std::uint32_t count, detail::MessageRef message,
                                                  SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::Stop>(left, right, detail::half_format, count,
                                               {location, message});
}

[[gnu::always_inline]] inline void check_half_ulp(std::uint16_t left, std::uint16_t right,
                                                  detail::MessageRef message,
                                                  SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::Stop>(left, right, detail::half_format,
                                               detail::default_ulps, {location, message});
}

// Differs from check_half_ulp only in the GoOn mode; keep the two sets of overloads in step when
// changing either.
[[gnu::always_inline]] inline void expect_half_ulp(std::uint16_t left, std::uint16_t right,
                                                   std::uint32_t count = detail::default_ulps,
                                                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(left, right, detail::half_format, count, location);
}

[[gnu::always_inline]] inline void expect_half_ulp(std::uint16_t left, std::uint16_t right,
                                                   std::uint32_t count, detail::MessageRef message,
                                                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(left, right, detail::half_format, count,
                                               {location, message});
}

[[gnu::always_inline]] inline void expect_half_ulp(std::uint16_t left, std::uint16_t right,
                                                   detail::MessageRef message,
                                                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(left, right, detail::half_format,
                                               detail::default_ulps, {location, message});
}

// bfloat16 values given as their bits.
[[gnu::always_inline]] inline void check_bfloat16_ulp(
    std::uint16_t left, std::uint16_t right, std::uint32_t count = detail::default_ulps,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  // The format is the only thing that separates this from the half-precision form. Both take
  // std::uint16_t, so the compiler cannot notice bits given to the wrong one: 0x3f80 is 1.0 as
  // bfloat16 but 1.875 as a half.
  detail::compare_ulp<detail::OnFailure::Stop>(left, right, detail::bfloat16_format, count,
                                               location);
}

[[gnu::always_inline]] inline void check_bfloat16_ulp(
    std::uint16_t left, std::uint16_t right, std::uint32_t count, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::Stop>(left, right, detail::bfloat16_format, count,
                                               {location, message});
}

[[gnu::always_inline]] inline void check_bfloat16_ulp(
    std::uint16_t left, std::uint16_t right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::Stop>(left, right, detail::bfloat16_format,
                                               detail::default_ulps, {location, message});
}

[[gnu::always_inline]] inline void expect_bfloat16_ulp(
    std::uint16_t left, std::uint16_t right, std::uint32_t count = detail::default_ulps,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(left, right, detail::bfloat16_format, count,
                                               location);
}

[[gnu::always_inline]] inline void expect_bfloat16_ulp(
    std::uint16_t left, std::uint16_t right, std::uint32_t count, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(left, right, detail::bfloat16_format, count,
                                               {location, message});
}

[[gnu::always_inline]] inline void expect_bfloat16_ulp(
    std::uint16_t left, std::uint16_t right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ulp<detail::OnFailure::GoOn>(left, right, detail::bfloat16_format,
                                               detail::default_ulps, {location, message});
}

// |left - right| <= tolerance * max(|left|, |right|).
[[gnu::always_inline]] inline void check_relative(double left, double right, double tolerance,
                                                  SourceLocation location = TOV_CURRENT_LOCATION) {
  // For 1000.0 and 1000.5 with 1e-3, the difference 0.5 is within 1e-3 * 1000.5 = 1.0005, so the
  // check holds. Against zero the difference equals the larger magnitude, so a tolerance below 1
  // rejects every nonzero value, however small.
  detail::compare_relative<detail::OnFailure::Stop>(left, right, tolerance, location);
}

[[gnu::always_inline]] inline void check_relative(double left, double right, double tolerance,
                                                  detail::MessageRef message,
                                                  SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_relative<detail::OnFailure::Stop>(left, right, tolerance, {location, message});
}

// Not a template, unlike the ULP forms for float and double: a float operand widens to double
// exactly and may be mixed with a double. The tolerance has no default and must be given.
[[gnu::always_inline]] inline void expect_relative(double left, double right, double tolerance,
                                                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_relative<detail::OnFailure::GoOn>(left, right, tolerance, location);
}

[[gnu::always_inline]] inline void expect_relative(double left, double right, double tolerance,
                                                   detail::MessageRef message,
                                                   SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_relative<detail::OnFailure::GoOn>(left, right, tolerance, {location, message});
}

}  // namespace tov
