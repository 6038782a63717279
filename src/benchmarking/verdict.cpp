/*
 * Classifies a ratio's interval by where both its ends lie around 1 ± threshold, and withdraws a
 * verdict when the self-bias is too large.
 */
#include "benchmarking/verdict.hpp"

#include <cmath>

namespace tov::detail {

BenchVerdict verdict_of(BenchInterval ratio, double threshold) {
  if (ratio.low > 1 + threshold) {
    return BenchVerdict::slower;
  }
  if (ratio.high < 1 - threshold) {
    return BenchVerdict::faster;
  }
  if (ratio.low >= 1 - threshold && ratio.high <= 1 + threshold) {
    return BenchVerdict::same;
  }
  // At threshold 0.01, [0.995, 1.03] straddles the upper limit and lands here.
  return BenchVerdict::inconclusive;
}

BenchVerdict with_self_bias(BenchVerdict verdict, double self_bias, double threshold) {
  return std::abs(self_bias) > threshold ? BenchVerdict::inconclusive : verdict;
}

}  // namespace tov::detail
