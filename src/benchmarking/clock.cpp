/*
 * Reads the steady clock and calibrates a Clock by reading it many times over. Calibration takes
 * the smallest step seen and the median cost of a reading, and shortest_batch_ns() derives from
 * them how long a batch has to run to be timed well.
 */
#include "benchmarking/clock.hpp"

#include "benchmarking/order_statistics.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

namespace tov::detail {

namespace {

// A batch this many times the clock's step and cost errs by at most 0.1 %
// from either; below a microsecond the call around the batch dominates.
constexpr double batch_over_clock = 1000;
constexpr double shortest_batch_floor_ns = 1000;
constexpr int resolution_trials = 200;
constexpr int cost_rounds = 11;
constexpr int readings_per_cost_round = 200;

}  // namespace

std::int64_t SteadyClock::now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double ClockCalibration::shortest_batch_ns() const {
  // The largest of the three demands wins: a 1 ns step and a 25 ns reading ask for 25000 ns, while
  // 0.5 ns for both would fall back to the 1000 ns floor.
  return std::max({batch_over_clock * resolution_ns, batch_over_clock * cost_ns,
                   shortest_batch_floor_ns});
}

ClockCalibration calibrate_clock(Clock& clock) {
  std::int64_t smallest_step = 0;
  for (int trial = 0; trial < resolution_trials; ++trial) {
    const std::int64_t start = clock.now_ns();
    std::int64_t next = clock.now_ns();
    while (next == start) {
      next = clock.now_ns();
    }
    const std::int64_t step = next - start;
    if (smallest_step == 0 || step < smallest_step) {
      smallest_step = step;
    }
  }
  std::vector<double> costs;
  for (int round = 0; round < cost_rounds; ++round) {
    const std::int64_t start = clock.now_ns();
    for (int reading = 0; reading < readings_per_cost_round; ++reading) {
      static_cast<void>(clock.now_ns());
    }
    const std::int64_t end = clock.now_ns();
    // The reading that ends the round is paid for as well, hence the one added: 5025 ns over 201
    // readings is 25 ns each.
    costs.push_back(static_cast<double>(end - start) / (readings_per_cost_round + 1));
  }
  return {static_cast<double>(smallest_step), median_of(costs)};
}

}  // namespace tov::detail
