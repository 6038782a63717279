/*
 * Compares two bodies by timing them in interleaved rounds and estimating the median of the
 * per-round ratios. Both batches are planned separately, then given one shared iteration count
 * before any round runs. The ratios drive the optional early stop, while the separate times are
 * only summarised at the end.
 */
#include "benchmarking/paired_comparison.hpp"

#include "benchmarking/verdict.hpp"

#include <algorithm>
#include <vector>

namespace tov::detail {

namespace {

constexpr int batches_per_round = 4;

struct Round {
  double first = 0;
  double second = 0;
};

Round time_round(Batch first, const BatchPlan& first_plan, Batch second,
                 const BatchPlan& second_plan, Clock& clock) {
  Round round;
  // The order first, second, second, first cancels a steady drift: if successive batches cost 0,
  // 1, 2 and 3 ns extra, each side gains 3 ns.
  round.first = time_batch(first, first_plan, clock);
  round.second = time_batch(second, second_plan, clock);
  round.second += time_batch(second, second_plan, clock);
  round.first += time_batch(first, first_plan, clock);
  return round;
}

}  // namespace

PairedMeasurement measure_paired(Batch first, Batch second, Clock& clock,
                                 const ClockCalibration& calibration,
                                 const PairedSettings& settings) {
  BatchPlan first_plan = plan_batch(first, clock, calibration);
  BatchPlan second_plan = plan_batch(second, clock, calibration);
  // Equal counts make the ratio of batch times also the ratio per iteration. Taking the larger
  // keeps the batch that needed more iterations long enough; the overheads still hold, as they
  // were timed with no iterations.
  const std::uint64_t iterations = std::max(first_plan.iterations, second_plan.iterations);
  first_plan.iterations = iterations;
  second_plan.iterations = iterations;
  const double round_ns = batches_per_round * std::max({first_plan.batch_ns, second_plan.batch_ns,
                                                        calibration.shortest_batch_ns()});
  const std::size_t block_size = samples_per_block(settings.block, round_ns);
  const std::size_t fewest_rounds = settings.fewest_blocks * block_size;
  // Each side of a round sums two batches, hence the 2.
  const double per_iteration = 1 / (2 * static_cast<double>(iterations));

  PairedMeasurement result;
  result.plan = first_plan;
  std::vector<double> firsts;
  std::vector<double> seconds;
  std::vector<double> ratios;
  const std::int64_t start = clock.now_ns();
  for (;;) {
    const Round round = time_round(first, first_plan, second, second_plan, clock);
    // Rounds of a body too short to time (both zero) are even; a zero
    // against a time says nothing of their ratio.
    if (round.first > 0 || round.second == 0) {
      firsts.push_back(round.first * per_iteration);
      seconds.push_back(round.second * per_iteration);
      ratios.push_back(round.first > 0 ? round.second / round.first : 1.0);
    }
    // A round that would end past the budget is not begun.
    if (static_cast<double>(clock.now_ns() - start) + round_ns >
        static_cast<double>(settings.budget.count())) {
      break;
    }
    // Reached only while budget remains for another round, so decided stays false when the budget
    // ends the loop. Skipped rounds add no ratio and do not count towards the fewest.
    if (settings.stop_at_verdict && ratios.size() >= fewest_rounds &&
        ratios.size() % block_size == 0 &&
        verdict_of(estimate_median(ratios, block_size, Drift::cancelled).interval, settings.threshold) !=
            BenchVerdict::inconclusive) {
      result.decided = true;
      break;
    }
  }
  result.measuring_seconds = static_cast<double>(clock.now_ns() - start) * 1e-9;
  result.first = estimate_median(firsts, block_size, Drift::within_block_range);
  result.second = estimate_median(seconds, block_size, Drift::within_block_range);
  result.ratio = estimate_median(ratios, block_size, Drift::cancelled);
  result.rounds = ratios.size();
  return result;
}

}  // namespace tov::detail
