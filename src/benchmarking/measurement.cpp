/*
 * Sizes a timing batch for a benchmark body, then samples it until the median time per iteration
 * is tight enough or the budget is spent. plan_batch must come first, because time_batch relies on
 * the plan's iteration count and overhead. measure divides each net batch time by the iterations
 * and hands the samples, in time order, to estimate_median, whose interval decides whether to
 * stop.
 */
#include "benchmarking/measurement.hpp"

#include "benchmarking/order_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tov::detail {

namespace {

// An empty body never grows its batch's time: the batch stops growing here.
constexpr std::uint64_t most_iterations = std::uint64_t{1} << 40;
constexpr std::uint64_t growth_limit = 16;
constexpr double growth_margin = 1.25;
constexpr int overhead_trials = 9;

double raw_batch_ns(Batch batch, std::uint64_t iterations, Clock& clock) {
  const std::int64_t start = clock.now_ns();
  batch.run(batch.context, iterations);
  const std::int64_t end = clock.now_ns();
  return static_cast<double>(end - start);
}

}  // namespace

BatchPlan plan_batch(Batch batch, Clock& clock, const ClockCalibration& calibration) {
  const double shortest = calibration.shortest_batch_ns();
  BatchPlan plan;
  // The first call pays for cold caches and first touches.
  batch.run(batch.context, 1);
  for (;;) {
    plan.batch_ns = raw_batch_ns(batch, plan.iterations, clock);
    if (plan.batch_ns >= shortest || plan.iterations >= most_iterations) {
      break;
    }
    // Time grows roughly with iterations, so this aims a quarter past the shortest batch: 10
    // iterations taking 100 ns against a shortest of 1000 ns ask for 125. A zero reading gives no
    // rate to scale by, so it asks for the most and leaves the limit to the clamp.
    const double wanted =
        plan.batch_ns <= 0 ? static_cast<double>(most_iterations)
                           : std::ceil(static_cast<double>(plan.iterations) * growth_margin *
                                       shortest / plan.batch_ns);
    // At least one more iteration guarantees progress; at most sixteen times as many keeps one
    // misleadingly short reading from ordering a huge batch.
    const double grown = std::clamp(wanted, static_cast<double>(plan.iterations + 1),
                                    static_cast<double>(plan.iterations * growth_limit));
    plan.iterations = std::min(static_cast<std::uint64_t>(grown), most_iterations);
  }
  std::vector<double> empty_batches;
  for (int trial = 0; trial < overhead_trials; ++trial) {
    // With zero iterations only the call and the clock are timed; the median shrugs off a stray
    // slow trial.
    empty_batches.push_back(raw_batch_ns(batch, 0, clock));
  }
  plan.overhead_ns = median_of(empty_batches);
  return plan;
}

double time_batch(Batch batch, const BatchPlan& plan, Clock& clock) {
  return std::max(raw_batch_ns(batch, plan.iterations, clock) - plan.overhead_ns, 0.0);
}

std::size_t samples_per_block(std::chrono::nanoseconds block, double sample_ns) {
  // A sample time of zero counts as 1 ns instead of dividing by zero. A 20 ms block of 50 µs
  // samples holds 400.
  const double count = sample_ns <= 0 ? static_cast<double>(block.count())
                                      : static_cast<double>(block.count()) / sample_ns;
  return static_cast<std::size_t>(std::max(1.0, std::floor(count)));
}

Measurement measure(Batch batch, Clock& clock, const ClockCalibration& calibration,
                    const MeasureSettings& settings) {
  Measurement result;
  result.plan = plan_batch(batch, clock, calibration);
  const double per_iteration = 1 / static_cast<double>(result.plan.iterations);
  // A body too short to time is timed in batches no shorter than the clock
  // allows, never in more samples a block than those would make.
  const std::size_t block_size = samples_per_block(
      settings.block, std::max(result.plan.batch_ns, calibration.shortest_batch_ns()));
  const std::size_t fewest_samples = settings.fewest_blocks * block_size;
  std::vector<double> samples;
  const std::int64_t start = clock.now_ns();
  const std::int64_t budget = settings.budget.count();
  bool out_of_budget = false;
  while (!out_of_budget) {
    for (std::size_t index = 0; index < block_size; ++index) {
      if (settings.before_batch) {
        settings.before_batch();
      }
      samples.push_back(time_batch(batch, result.plan, clock) * per_iteration);
      // Tested after each sample, so even a zero budget yields one; time spent in before_batch
      // counts too.
      if (clock.now_ns() - start >= budget) {
        out_of_budget = true;
        break;
      }
    }
    // Judged only at whole blocks, since each estimate sorts all samples so far.
    if (samples.size() >= fewest_samples && samples.size() % block_size == 0 &&
        within_share(estimate_median(samples, block_size, Drift::within_block_range), settings.target_share)) {
      break;
    }
  }
  result.measuring_seconds = static_cast<double>(clock.now_ns() - start) * 1e-9;
  result.estimate = estimate_median(samples, block_size, Drift::within_block_range);
  result.samples = samples.size();
  result.stable = samples.size() >= fewest_samples &&
                  within_share(result.estimate, settings.target_share);
  return result;
}

}  // namespace tov::detail
