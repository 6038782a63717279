// What a range comparison that holds costs beside std::equal over the same
// data: the two run in turns on one buffer pair, so that drift in the
// machine's speed falls on both alike, and the ratio is reported.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tov/range_assertions.hpp"

namespace {

template <typename T>
void range_beside_std_equal(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<T> left(count);
  for (std::size_t index = 0; index < count; ++index) left[index] = static_cast<T>(index % 251);
  const std::vector<T> right = left;
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{};
  Clock::duration asserted{};
  // Each turn long enough (about 64K elements) that reading the clock is
  // no part of the figure.
  const std::size_t calls = std::max<std::size_t>(1, (std::size_t{1} << 16) / count);
  constexpr int rounds = 16;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      const auto start = Clock::now();
      for (std::size_t call = 0; call < calls; ++call) {
        benchmark::DoNotOptimize(std::equal(left.begin(), left.end(), right.begin()));
        benchmark::ClobberMemory();
      }
      const auto middle = Clock::now();
      for (std::size_t call = 0; call < calls; ++call) {
        tov::check_elements_equal(left, right);
        benchmark::ClobberMemory();
      }
      const auto end = Clock::now();
      plain += middle - start;
      asserted += end - middle;
    }
  }
  const double ratio = static_cast<double>(asserted.count()) / static_cast<double>(plain.count());
  state.counters["assertion/std::equal"] = ratio;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rounds * 2 *
                          static_cast<std::int64_t>(calls * count));
}

BENCHMARK_TEMPLATE(range_beside_std_equal, float)->Arg(2304)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK_TEMPLATE(range_beside_std_equal, std::int32_t)->Arg(2304)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK_TEMPLATE(range_beside_std_equal, double)->Arg(2304)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
