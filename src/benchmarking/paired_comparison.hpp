#pragma once

#include "benchmarking/clock.hpp"
#include "benchmarking/measurement.hpp"
#include "benchmarking/median_estimate.hpp"
#include "tov/bench_body.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tov::detail {

struct PairedSettings {
  std::chrono::nanoseconds budget{std::chrono::seconds(1)};
  double threshold = 0.01;
  // Stops at the first verdict other than inconclusive, judged once per
  // block of rounds from the fewest blocks on; otherwise spends the budget.
  bool stop_at_verdict = true;
  std::chrono::nanoseconds block{std::chrono::milliseconds(5)};
  std::size_t fewest_blocks = 8;
};

struct PairedMeasurement {
  MedianEstimate first;   // ns per iteration
  MedianEstimate second;  // ns per iteration
  MedianEstimate ratio;   // second over first, per round
  BatchPlan plan;
  std::uint64_t rounds = 0;
  bool decided = false;  // stopped at a verdict before the budget ran out
  double measuring_seconds = 0;
};

// Both batches, the same number of iterations each, in rounds of A B B A,
// so that a drift of the machine within a round falls on both alike; each
// round gives the ratio of B's two batches to A's two.
PairedMeasurement measure_paired(Batch first, Batch second, Clock& clock,
                                 const ClockCalibration& calibration,
                                 const PairedSettings& settings);

}  // namespace tov::detail
