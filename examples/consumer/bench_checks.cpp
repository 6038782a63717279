// A benchmark beside the checks: run once as a check in a run of checks,
// measured with --bench.

#include <numeric>
#include <tov/runner.hpp>
#include <vector>

namespace consumer::bench {

TOV_BENCH(consumer, sums_a_panel) {
  // Set-up, not timed: the panel, and that its sum is right.
  const std::vector<float> panel(16 * 256, 0.5f);
  tov::check_equal(std::accumulate(panel.begin(), panel.end(), 0.0f), 2048.0f);
  bench.bytes(panel.size() * sizeof(float)).run([&] {
    const float sum = std::accumulate(panel.begin(), panel.end(), 0.0f);
    tov::keep(sum);
  });
}

}  // namespace consumer::bench
