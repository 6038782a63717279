#pragma once

#include "tov/language_version.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

// A range of values, lowest first, that holds the true value at 95 %
// confidence.
struct BenchInterval {
  double low = 0;
  double high = 0;
  bool operator==(const BenchInterval&) const = default;
};

// What the figures say of a change: "slower" only when the whole interval
// lies beyond the threshold, "the same" only when it lies within it.
enum class BenchVerdict { same, faster, slower, inconclusive };

// Instruction and cycle counts per iteration, where the machine counts them.
struct BenchCounters {
  double instructions = 0;
  double cycles = 0;
};

// The bytes or items one iteration handles, per second, and beside a plain
// memory copy of the same working set in the same run.
struct BenchThroughput {
  double bytes_per_second = 0;           // zero when only items were given
  double items_per_second = 0;           // zero when only bytes were given
  std::optional<double> copy_bytes_per_second;
  std::optional<double> copy_share;      // bytes_per_second / copy_bytes_per_second
  bool cold_caches = false;
};

// One variant of a comparison: its median and interval, ns per iteration.
struct BenchVariant {
  std::string name;
  double median_ns = 0;
  BenchInterval interval_ns;
};

// Two variants measured round after round in one process, and their ratio
// (second over first) per round.
struct BenchComparison {
  BenchVariant first;
  BenchVariant second;
  double ratio = 1;
  BenchInterval ratio_interval{1, 1};
  double threshold = 0.01;
  BenchVerdict verdict = BenchVerdict::inconclusive;
  // The first variant against itself, measured the same way: its ratio - 1.
  double self_bias = 0;
  std::uint64_t rounds = 0;
};

// What one run() or compare() measured. Times are ns per iteration; a
// comparison's median and interval are its first variant's.
struct BenchResult {
  std::string name;
  double median_ns = 0;
  BenchInterval interval_ns;
  std::uint64_t iterations = 0;             // timed iterations in all
  std::uint64_t iterations_per_sample = 0;  // the calibrated batch
  std::uint64_t samples = 0;
  // The interval reached ±1 % of the median (a comparison: a verdict was
  // reached) before the budget ran out.
  bool stable = false;
  double measuring_seconds = 0;
  double overhead_seconds = 0;  // calibration, the A/A comparison, the copy
  std::optional<BenchComparison> comparison;
  std::optional<BenchVerdict> verdict;  // a comparison's verdict
  std::optional<BenchThroughput> throughput;
  std::optional<BenchCounters> counters;  // none: the machine counts nothing
};

}  // namespace tov
