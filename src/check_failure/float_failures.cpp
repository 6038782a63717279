// How the floating-point tolerances show themselves and their values, and
// the failures of the assertions on one pair, composed out of line.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "check_failure/labelled_lines.hpp"
#include "tov/detail/element_differences.hpp"
#include "tov/float_assertions.hpp"
#include "tov/float_tolerance.hpp"
#include "tov/value_text.hpp"

namespace tov::detail {
namespace {

// Decodes an IEEE half: a sign bit, five exponent bits and ten fraction bits. A float holds every
// half value exactly, so nothing is rounded here.
float half_value(std::uint16_t bits) {
  const int exponent = (bits >> 10) & 0x1f;
  const int fraction = bits & 0x3ff;
  float magnitude = 0.0f;
  if (exponent == 0x1f) {
    magnitude = fraction != 0 ? std::numeric_limits<float>::quiet_NaN()
                              : std::numeric_limits<float>::infinity();
  } else if (exponent == 0) {
    // Subnormals have no implicit leading bit, so the fraction counts steps of 2^-24: 0x0001 gives
    // 2^-24, and a zero fraction gives zero.
    magnitude = std::ldexp(static_cast<float>(fraction), -24);
  } else {
    // Adding 0x400 restores the implicit leading bit, and 25 is the exponent bias of 15 plus the
    // ten fraction bits. For 0x3c00 the exponent is 15 and the fraction 0, giving 1024 * 2^-10 =
    // 1.
    magnitude = std::ldexp(static_cast<float>(fraction + 0x400), exponent - 25);
  }
  // Negating last keeps the sign of zeros and infinities as well: 0x8000 becomes negative zero.
  return (bits & 0x8000) != 0 ? -magnitude : magnitude;
}

float bfloat16_value(std::uint16_t bits) {
  // A bfloat16 is the upper half of a 32-bit float, so shifting it up and filling with zeros gives
  // the same value: 0x3f80 becomes 0x3f800000, which is 1.
  const std::uint32_t wide = std::uint32_t{bits} << 16;
  float value = 0.0f;
  std::memcpy(&value, &wide, sizeof value);
  return value;
}

std::string bits_and_value(std::uint16_t bits, float value) {
  // Sixteen bits print as exactly four digits, so "0x", the digits and the terminator take seven
  // of the eight bytes.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04x", static_cast<unsigned>(bits));
  return std::string(hex) + " (" + floating_text(value) + ")";
}

// The value sits in the low bits of `bits`, whatever its width. Any width other than 64 or 32 is
// taken as 16, where the number of fraction bits tells half from bfloat16.
std::string format_value_text(std::uint64_t bits, FloatFormat format) {
  if (format.width == 64) {
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return floating_text(value);
  }
  if (format.width == 32) {
    const auto narrow = static_cast<std::uint32_t>(bits);
    float value = 0.0f;
    std::memcpy(&value, &narrow, sizeof value);
    return floating_text(value);
  }
  const auto half = static_cast<std::uint16_t>(bits);
  return format.fraction_bits == half_format.fraction_bits ? half_text(half) : bfloat16_text(half);
}

std::string ulps_text(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " ULP" : " ULPs");
}

}  // namespace

std::string relation_text(Exact) { return "left == right"; }
std::string relation_text(Ulps how) { return "left == right within " + ulps_text(how.count); }
std::string relation_text(HalfUlps how) {
  return "left == right within " + ulps_text(how.count) + " of IEEE half";
}
std::string relation_text(BFloat16Ulps how) {
  return "left == right within " + ulps_text(how.count) + " of bfloat16";
}
std::string relation_text(Relative how) {
  return "left == right within relative " + floating_text(how.tolerance);
}

std::string half_text(std::uint16_t bits) { return bits_and_value(bits, half_value(bits)); }
std::string bfloat16_text(std::uint16_t bits) {
  return bits_and_value(bits, bfloat16_value(bits));
}

// The note starts with a space so that it can follow a value directly, and is empty when
// ulps_apart gives no distance.
std::string ulps_note(std::uint64_t left, std::uint64_t right, FloatFormat format) {
  const std::optional<std::uint64_t> apart = ulps_apart(left, right, format);
  return apart ? " (" + ulps_text(*apart) + " apart)" : std::string();
}

void ulp_failed(OnFailure on_failure, std::uint64_t left, std::uint64_t right, FloatFormat format,
                std::uint32_t count, FailureSite site) {
  // Both 16-bit formats are named in the relation, while 32 and 64 bits share the plain wording.
  const std::string relation =
      format.width == 32 || format.width == 64 ? relation_text(Ulps{count})
      : format.fraction_bits == half_format.fraction_bits ? relation_text(HalfUlps{count})
                                                          : relation_text(BFloat16Ulps{count});
  std::vector<std::pair<std::string, std::string>> lines{
      {"left", format_value_text(left, format)}, {"right", format_value_text(right, format)}};
  // The "apart" line is left out when the two values have no distance in ULPs.
  if (const std::optional<std::uint64_t> apart = ulps_apart(left, right, format)) {
    lines.emplace_back("apart", ulps_text(*apart));
  }
  assertion_failed(on_failure, "assertion `" + relation + "` failed" + labelled_lines(lines), site);
}

void relative_failed(OnFailure on_failure, double left, double right, double tolerance,
                     FailureSite site) {
  std::vector<std::pair<std::string, std::string>> lines{{"left", floating_text(left)},
                                                         {"right", floating_text(right)}};
  // With an infinity or a NaN on either side, the difference and the allowance would not be
  // meaningful numbers, so only the two values are shown.
  if (std::isfinite(left) && std::isfinite(right)) {
    // The allowance scales with the larger magnitude, so swapping the sides changes neither line:
    // 100 against 101 with tolerance 0.001 differs by 1 where about 0.101 is allowed.
    lines.emplace_back("difference", floating_text(std::fabs(left - right)));
    lines.emplace_back("allowed",
                       floating_text(tolerance * std::max(std::fabs(left), std::fabs(right))));
  }
  assertion_failed(
      on_failure,
      "assertion `" + relation_text(Relative{tolerance}) + "` failed" + labelled_lines(lines),
      site);
}

}  // namespace tov::detail
