// The panel-packing kernel of the benchmark of the benchmarks as a
// registered benchmark on the runner, for bench/bench_honesty.py to hold
// unchanged code against its own saved baseline: `--bench` with
// TOV_BENCH_SAVE once, then with TOV_BENCH_BASELINE run after run.

#include <tov/runner.hpp>

#include "panel_pack_kernel.hpp"

TOV_BENCH(honesty, pack) {
  panel_pack::Matrices matrices(0);
  bench.bytes(panel_pack::matrix_bytes);
  bench.run([&] {
    panel_pack::pack_matrix(matrices, false);
    tov::keep(matrices.panels);
  });
}

int main() { tov::run_registered_checks(); }
