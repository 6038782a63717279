/*
 * Turns decimal text into whole numbers digit by digit, refusing bad text through the return
 * value. Fixed-point text is split at its point and both halves go through the same digit loop.
 * They are then joined as one count of smallest units, without floating point.
 */
#include "text/decimal_count.hpp"

#include <limits>

namespace tov {

Expected<std::size_t, std::string> parse_count(std::string_view text) {
  if (text.empty()) return Unexpected<std::string>("cannot parse integer from empty string");
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return Unexpected<std::string>("invalid digit found in string");
  std::size_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return Unexpected<std::string>("invalid digit found in string");
    const auto digit = static_cast<std::size_t>(c - '0');
    // Tested before multiplying, since the product would wrap silently: were the maximum 255, a
    // value of 25 could take a 5 but not a 6, as (255 - 6) / 10 is 24.
    if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) {
      return Unexpected<std::string>("number too large to fit in target type");
    }
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::size_t> parse_fixed_point(std::string_view text, std::size_t decimals,
                                             std::size_t largest_whole) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string fraction(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));
  if (whole.empty() || fraction.size() > decimals ||
      (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  const auto units = parse_count(whole);
  if (!units || *units > largest_whole) return std::nullopt;
  std::size_t scale = 1;
  for (std::size_t at = 0; at < decimals; ++at) scale *= 10;
  if (decimals == 0) return *units * scale;
  // Zeros on the right keep each digit's place: "5" with three decimals becomes 500, so "2.5"
  // gives 2 * 1000 + 500.
  fraction.resize(decimals, '0');
  const auto parts = parse_count(fraction);
  if (!parts) return std::nullopt;
  return *units * scale + *parts;
}

}  // namespace tov
