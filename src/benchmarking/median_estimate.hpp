#pragma once

#include "tov/bench_result.hpp"

#include <cstddef>
#include <vector>

namespace tov::detail {

struct MedianEstimate {
  double median = 0;
  BenchInterval interval;
};

// How far apart the blocks of one run may lie from another run's.
enum class Drift {
  // Ratios within rounds of A B B A: the machine's drift falls on both.
  cancelled,
  // Times of one body: a shared machine's load comes and goes over seconds,
  // so another run's median may lie as far off as this run's blocks do.
  within_block_range,
};

// The median of samples taken in time order, in blocks of `block_size`,
// and a 95 % interval on it: the order statistics' interval, widened to the
// t interval of the blocks' medians when they move more than independent
// samples would, and for times to half the range of the blocks' medians.
MedianEstimate estimate_median(const std::vector<double>& samples, std::size_t block_size,
                               Drift drift);

// Whether the interval lies within ±share of the median.
bool within_share(const MedianEstimate& estimate, double share);

}  // namespace tov::detail
