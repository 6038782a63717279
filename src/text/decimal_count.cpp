/*
 * Reads decimal text from left to right into a count, stopping with a worded error at the first
 * character or overflow that rules it out.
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
    // Tested before multiplying, since unsigned arithmetic would wrap silently: in 64 bits,
    // 1844674407370955161 accepts a final 5 but refuses 6.
    if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) {
      return Unexpected<std::string>("number too large to fit in target type");
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace tov
