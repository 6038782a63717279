#pragma once

#include <concepts>

#include "check_failure/check_failure.hpp"

// Unsigned arithmetic that raises a check failure instead of wrapping or
// trapping. The location defaults to the call, so the report names the
// guarded expression.
namespace tov {

template <std::unsigned_integral T>
constexpr T checked_mul(T left, T right, SourceLocation location = TOV_CURRENT_LOCATION) {
  T product{};
  if (__builtin_mul_overflow(left, right, &product)) {
    raise_failure("attempt to multiply with overflow", location);
  }
  return product;
}

template <std::unsigned_integral T>
constexpr T checked_add(T left, T right, SourceLocation location = TOV_CURRENT_LOCATION) {
  T sum{};
  if (__builtin_add_overflow(left, right, &sum)) {
    raise_failure("attempt to add with overflow", location);
  }
  return sum;
}

template <std::unsigned_integral T>
constexpr T checked_div(T dividend, T divisor, SourceLocation location = TOV_CURRENT_LOCATION) {
  if (divisor == 0) raise_failure("attempt to divide by zero", location);
  return static_cast<T>(dividend / divisor);
}

template <std::unsigned_integral T>
constexpr T checked_rem(T dividend, T divisor, SourceLocation location = TOV_CURRENT_LOCATION) {
  if (divisor == 0) {
    raise_failure("attempt to calculate the remainder with a divisor of zero", location);
  }
  return static_cast<T>(dividend % divisor);
}

}  // namespace tov
