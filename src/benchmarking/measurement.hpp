#pragma once

#include "benchmarking/clock.hpp"
#include "benchmarking/median_estimate.hpp"
#include "tov/bench_body.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tov::detail {

// The batch a body is timed in: as many iterations as make it far longer
// than the clock's step and cost, and the fixed cost of a batch (its call
// and the clock around it), taken off every sample.
struct BatchPlan {
  std::uint64_t iterations = 1;
  double overhead_ns = 0;
  double batch_ns = 0;  // one batch, as calibrated
};

BatchPlan plan_batch(Batch batch, Clock& clock, const ClockCalibration& calibration);

// One batch's time less its fixed cost, never below zero, in ns.
double time_batch(Batch batch, const BatchPlan& plan, Clock& clock);

struct MeasureSettings {
  std::chrono::nanoseconds budget{std::chrono::seconds(1)};
  double target_share = 0.01;  // the interval's half-width, as a share of the median
  // Samples are judged in blocks this long, at least this many of them
  // (half the default budget) before measuring may stop: shorter runs
  // see too little of the machine's drift to bound it.
  std::chrono::nanoseconds block{std::chrono::milliseconds(20)};
  std::size_t fewest_blocks = 25;
  std::function<void()> before_batch;  // outside the timed part
};

struct Measurement {
  MedianEstimate estimate;  // ns per iteration
  BatchPlan plan;
  std::uint64_t samples = 0;
  bool stable = false;
  double measuring_seconds = 0;
};

// Samples of batch times until the median time per iteration is known
// within ±target_share at 95 % confidence, or the budget runs out.
Measurement measure(Batch batch, Clock& clock, const ClockCalibration& calibration,
                    const MeasureSettings& settings);

// How many samples make a block of `block` when one takes `sample_ns`.
std::size_t samples_per_block(std::chrono::nanoseconds block, double sample_ns);

}  // namespace tov::detail
