#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <cstdint>
#include <string_view>

#include "tov/check_failure.hpp"

// Unsigned arithmetic that raises a check failure instead of wrapping or
// trapping. The location defaults to the call, so the report names the
// guarded expression; it is a CallSite, which costs nothing until a guard
// fails.
namespace tov {

enum class GuardFailure { Multiply, Add, Divide, Remainder };

// What a failing guard reports.
constexpr std::string_view guard_failure_message(GuardFailure failure) {
  switch (failure) {
    case GuardFailure::Multiply:
      return "attempt to multiply with overflow";
    case GuardFailure::Add:
      return "attempt to add with overflow";
    case GuardFailure::Divide:
      return "attempt to divide by zero";
    case GuardFailure::Remainder:
      break;
  }
  return "attempt to calculate the remainder with a divisor of zero";
}

// Raises the failure of a guard: kept out of line and marked cold, so that
// the guards stay small enough to inline. The call site comes as three
// values rather than one structure: passed whole, GCC would load it into
// registers before a loop of guarded calls, a cost even when none fails.
namespace detail {
[[noreturn, gnu::cold]] void raise_guard_failure(GuardFailure failure, const char* file,
                                                 std::uint32_t line, std::uint32_t column);
}  // namespace detail

template <std::unsigned_integral T>
constexpr T checked_mul(T left, T right, CallSite location = TOV_CALL_SITE) {
  T product{};
  if (__builtin_mul_overflow(left, right, &product)) {
    detail::raise_guard_failure(GuardFailure::Multiply, location.file(), location.line(),
                                location.column());
  }
  return product;
}

template <std::unsigned_integral T>
constexpr T checked_add(T left, T right, CallSite location = TOV_CALL_SITE) {
  T sum{};
  if (__builtin_add_overflow(left, right, &sum)) {
    detail::raise_guard_failure(GuardFailure::Add, location.file(), location.line(),
                                location.column());
  }
  return sum;
}

template <std::unsigned_integral T>
constexpr T checked_div(T dividend, T divisor, CallSite location = TOV_CALL_SITE) {
  if (divisor == 0) {
    detail::raise_guard_failure(GuardFailure::Divide, location.file(), location.line(),
                                location.column());
  }
  return static_cast<T>(dividend / divisor);
}

template <std::unsigned_integral T>
constexpr T checked_rem(T dividend, T divisor, CallSite location = TOV_CALL_SITE) {
  if (divisor == 0) {
    detail::raise_guard_failure(GuardFailure::Remainder, location.file(), location.line(),
                                location.column());
  }
  return static_cast<T>(dividend % divisor);
}

}  // namespace tov
