// Cost of one mapping per layout, and of the whole bijection check.

#include <benchmark/benchmark.h>

#include "bin/layout_bijection.hpp"
#include "blocked_data/block_coordinates.hpp"

namespace {

using blocked_data::BlockLayout;

void block_coordinates_per_index(benchmark::State& state) {
  const auto layout = static_cast<BlockLayout>(state.range(0));
  const auto& shape = tests::layout_cases[static_cast<std::size_t>(state.range(0))];
  const auto elements = static_cast<std::uint16_t>(shape.rows * shape.columns);
  std::uint16_t linear = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        blocked_data::block_coordinates(layout, shape.rows, shape.columns, linear));
    linear = static_cast<std::uint16_t>(linear + 1 == elements ? 0 : linear + 1);
  }
  state.SetLabel(std::to_string(shape.rows) + "x" + std::to_string(shape.columns));
}
BENCHMARK(block_coordinates_per_index)->DenseRange(0, 5)->ArgName("layout");

void whole_bijection_check(benchmark::State& state) {
  for (auto _ : state) tests::check_layouts_are_bijections(blocked_data::block_coordinates);
  state.SetItemsProcessed(state.iterations() * 28672);
}
BENCHMARK(whole_bijection_check)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
