// The panel-packing kernel on Google Benchmark, for the benchmark of the
// benchmarks to set beside the runner's own measurements.

#include <benchmark/benchmark.h>

#include "panel_pack_kernel.hpp"

namespace {

void pack_panels(benchmark::State& state) {
  panel_pack::Matrices matrices(0);
  for (auto _ : state) {
    panel_pack::pack_matrix(matrices, false);
    benchmark::DoNotOptimize(matrices.panels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(pack_panels);

}  // namespace

BENCHMARK_MAIN();
