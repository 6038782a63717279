#pragma once

#include "tov/language_version.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

// How two values may differ and still count as equal, for the assertions on
// one pair (float_assertions.hpp) and element by element (range_assertions.hpp,
// matrix_assertions.hpp):
//
//   tov::Exact{}          ==, as check_equal compares
//   tov::Ulps{n}          float or double at most n units in the last place apart
//   tov::HalfUlps{n}      std::uint16_t holding IEEE half-precision bits, likewise
//   tov::BFloat16Ulps{n}  std::uint16_t holding bfloat16 bits, likewise
//   tov::Relative{r}      |left - right| <= r * max(|left|, |right|)
//
// n is 4 unless given. Under every tolerance a NaN equals nothing, itself
// included; +0 equals -0; an infinity equals only the same infinity (the
// largest finite value is within no count of it); ULPs count across zero,
// the subnormals included, so that the smallest subnormals of either sign
// are 2 apart.
namespace tov {

struct Exact {};

struct Ulps {
  std::uint32_t count = 4;
};

struct HalfUlps {
  std::uint32_t count = 4;
};

struct BFloat16Ulps {
  std::uint32_t count = 4;
};

struct Relative {
  double tolerance = 0.0;
};

namespace detail {

// A binary floating-point format by its bits: a sign bit on top, the
// exponent, then `fraction_bits` of fraction.
struct FloatFormat {
  int width;
  int fraction_bits;
};

inline constexpr FloatFormat half_format{16, 10};
inline constexpr FloatFormat bfloat16_format{16, 7};
inline constexpr FloatFormat float_format{32, 23};
inline constexpr FloatFormat double_format{64, 52};

// How many ULPs apart two values of `format`, given as their bits, are:
// nullopt when either is a NaN, or an infinity other than the same one.
// Sign and magnitude become one integer that orders as the values do, both
// zeros 0, so that the distance is the count of steps between them.
constexpr std::optional<std::uint64_t> ulps_apart(std::uint64_t left, std::uint64_t right,
                                                  FloatFormat format) {
  const std::uint64_t sign = std::uint64_t{1} << (format.width - 1);
  const std::uint64_t magnitude = sign - 1;
  const std::uint64_t infinity = magnitude & ~((std::uint64_t{1} << format.fraction_bits) - 1);
  const std::uint64_t left_magnitude = left & magnitude;
  const std::uint64_t right_magnitude = right & magnitude;
  if (left_magnitude > infinity || right_magnitude > infinity) return std::nullopt;
  if (left_magnitude == infinity || right_magnitude == infinity) {
    if (left == right) return 0;
    return std::nullopt;
  }
  const auto ordered = [sign](std::uint64_t bits, std::uint64_t bits_magnitude) {
    const auto value = static_cast<std::int64_t>(bits_magnitude);
    return (bits & sign) != 0 ? -value : value;
  };
  const std::int64_t left_ordered = ordered(left, left_magnitude);
  const std::int64_t right_ordered = ordered(right, right_magnitude);
  const std::int64_t low = std::min(left_ordered, right_ordered);
  const std::int64_t high = std::max(left_ordered, right_ordered);
  // Unsigned, whose wrap-around gives the true difference: below 2^64 even
  // for doubles of opposite signs.
  return static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
}

template <typename T>
std::uint64_t bits_of(T value) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t> bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

template <typename T>
constexpr FloatFormat format_of() {
  return sizeof(T) == 4 ? float_format : double_format;
}

constexpr bool within(std::optional<std::uint64_t> apart, std::uint32_t count) {
  return apart && *apart <= count;
}

inline bool relatively_near(double left, double right, double tolerance) {
  if (left == right) return true;  // two zeros, or the same infinity
  if (std::isinf(left) || std::isinf(right)) return false;
  return std::fabs(left - right) <= tolerance * std::max(std::fabs(left), std::fabs(right));
}

}  // namespace detail
}  // namespace tov
