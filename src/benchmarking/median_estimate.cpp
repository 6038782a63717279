/*
 * Puts an interval around the median of time-ordered samples. The sorted samples give the order
 * statistics' interval, which assumes independence; the block medians of the unsorted samples then
 * show slower drift and can only widen it.
 */
#include "benchmarking/median_estimate.hpp"

#include "benchmarking/order_statistics.hpp"

#include <algorithm>
#include <cmath>

namespace tov::detail {

namespace {

// Fewer blocks say nothing of their spread.
constexpr std::size_t fewest_blocks = 3;

double spread_half_width(const std::vector<double>& samples, std::size_t block_size,
                         Drift drift) {
  const std::size_t blocks = block_size == 0 ? 0 : samples.size() / block_size;
  // With no extra width, the order statistics' interval stands alone. Samples after the last whole
  // block are left out here but still count in the overall median.
  if (blocks < fewest_blocks) {
    return 0;
  }
  std::vector<double> medians;
  for (std::size_t block = 0; block < blocks; ++block) {
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(block * block_size);
    medians.push_back(median_of({first, first + static_cast<std::ptrdiff_t>(block_size)}));
  }
  double mean = 0;
  for (const double value : medians) {
    mean += value;
  }
  mean /= static_cast<double>(blocks);
  double squares = 0;
  for (const double value : medians) {
    squares += (value - mean) * (value - mean);
  }
  const double deviation = std::sqrt(squares / static_cast<double>(blocks - 1));
  const double half_width =
      student_t_975(blocks - 1) * deviation / std::sqrt(static_cast<double>(blocks));
  if (drift == Drift::cancelled) {
    return half_width;
  }
  const auto [lowest, highest] = std::minmax_element(medians.begin(), medians.end());
  // Block medians 10, 11 and 12 have deviation 1, so the t half-width is 4.303 / sqrt(3), about
  // 2.48, and beats the half range of 1. With many blocks the t term shrinks while the range
  // cannot.
  return std::max(half_width, (*highest - *lowest) / 2);
}

}  // namespace

MedianEstimate estimate_median(const std::vector<double>& samples, std::size_t block_size,
                               Drift drift) {
  // Sorts a copy, because the blocks need the time order.
  std::vector<double> sorted = samples;
  std::sort(sorted.begin(), sorted.end());
  MedianEstimate estimate{median_of(sorted), median_interval_95(sorted)};
  const double half_width = spread_half_width(samples, block_size, drift);
  estimate.interval.low = std::min(estimate.interval.low, estimate.median - half_width);
  estimate.interval.high = std::max(estimate.interval.high, estimate.median + half_width);
  return estimate;
}

bool within_share(const MedianEstimate& estimate, double share) {
  const double allowed = share * estimate.median;
  // A zero median allows no width at all, so it passes only when both interval ends are zero.
  return estimate.median - estimate.interval.low <= allowed &&
         estimate.interval.high - estimate.median <= allowed;
}

}  // namespace tov::detail
