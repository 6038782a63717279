/*
 * Formats times, rates, ratios and shares as short text for reports. Times and rates are first
 * scaled to a fitting unit, then all figures get their decimals from their magnitude.
 */
#include "benchmarking/figure_text.hpp"

#include <cmath>
#include <cstdio>

namespace tov::detail {
namespace {

// `value` with four significant digits at most (no exponent), and `unit`.
std::string significant(double value, const char* unit) {
  const double magnitude = std::fabs(value);
  // Fewer decimals as the number grows: 1.083, 18.61, 225.3, 1234.
  const int decimals = magnitude >= 1000 ? 0 : magnitude >= 100 ? 1 : magnitude >= 10 ? 2 : 3;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%s", decimals, value, unit);
  return text;
}

std::string scaled(double value, const char* const (&units)[5], double step) {
  int unit = 0;
  // 225300 ns is divided once and becomes 225.3 us. The last unit takes whatever is left, so 5e15
  // bytes per second reads "5000 TB/s".
  while (unit < 4 && std::fabs(value) >= step) {
    value /= step;
    ++unit;
  }
  return significant(value, units[unit]);
}

}  // namespace

std::string time_text(double nanoseconds) {
  static const char* const units[5] = {" ns", " us", " ms", " s", " ks"};
  return scaled(nanoseconds, units, 1000);
}

std::string rate_text(double bytes_per_second) {
  static const char* const units[5] = {" B/s", " kB/s", " MB/s", " GB/s", " TB/s"};
  return scaled(bytes_per_second, units, 1000);
}

std::string items_rate_text(double items_per_second) {
  static const char* const units[5] = {" items/s", "k items/s", "M items/s", "G items/s",
                                       "T items/s"};
  return scaled(items_per_second, units, 1000);
}

std::string ratio_text(double ratio) { return significant(ratio, "x"); }

std::string signed_share_text(double share) {
  // Only the plus has to be added, since a negative number prints its own minus: -0.02 gives
  // "-2.000 %", and zero gets a plus.
  return (share >= 0 ? "+" : "") + significant(share * 100, " %");
}

std::string share_text(double share) { return significant(share * 100, " %"); }

}  // namespace tov::detail
