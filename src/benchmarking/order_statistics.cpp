#include "benchmarking/order_statistics.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tov::detail {

namespace {

// Beyond this many samples the binomial tail is the normal one to well
// within a rank.
constexpr std::size_t exact_tail_limit = 4000;
constexpr double z_975 = 1.959963984540054;

// The largest l >= 1 with P(X <= l - 1) <= 2.5 % for X ~ Binomial(n, 1/2),
// or 0 when even P(X = 0) is above it.
std::size_t lowest_rank(std::size_t n) {
  if (n > exact_tail_limit) {
    const double count = static_cast<double>(n);
    return static_cast<std::size_t>(std::floor(count / 2 - z_975 * std::sqrt(count) / 2 + 0.5));
  }
  const double count = static_cast<double>(n);
  const double log_all = std::lgamma(count + 1) - count * std::log(2.0);
  double tail = 0;
  std::size_t rank = 0;
  for (std::size_t below = 0; below <= n / 2; ++below) {
    const double k = static_cast<double>(below);
    tail += std::exp(log_all - std::lgamma(k + 1) - std::lgamma(count - k + 1));
    if (tail > 0.025) {
      break;
    }
    rank = below + 1;
  }
  return rank;
}

}  // namespace

double median_of(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) {
    return *middle;
  }
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

BenchInterval median_interval_95(const std::vector<double>& sorted) {
  if (sorted.empty()) {
    return {};
  }
  const std::size_t rank = std::max<std::size_t>(lowest_rank(sorted.size()), 1);
  return {sorted[rank - 1], sorted[sorted.size() - rank]};
}

double student_t_975(std::size_t degrees) {
  static constexpr std::array<double, 30> table{
      12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
      2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
      2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
  if (degrees == 0) {
    return table[0];
  }
  if (degrees <= table.size()) {
    return table[degrees - 1];
  }
  // The first terms of t's expansion in 1/degrees: within 0.001 past 30.
  const double d = static_cast<double>(degrees);
  const double z2 = z_975 * z_975;
  return z_975 + z_975 * (z2 + 1) / (4 * d) + z_975 * (5 * z2 * z2 + 16 * z2 + 3) / (96 * d * d);
}

}  // namespace tov::detail
