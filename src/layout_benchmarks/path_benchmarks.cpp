// The processor's fastest path against the portable one, paired, per layout
// for a 4 MiB float matrix: `paths::pack::LAYOUT`, `paths::unpack::LAYOUT`.

#include "layout_benchmarks/layout_rows.hpp"
#include "layout_benchmarks/packing_workload.hpp"
#include "tov/bench_registration.hpp"

namespace layout_benchmarks {

TOV_BENCH_TABLE(paths, pack, layout_rows) { compare_paths(bench, Direction::Pack, row.layout); }

TOV_BENCH_TABLE(paths, unpack, layout_rows) {
  compare_paths(bench, Direction::Unpack, row.layout);
}

}  // namespace layout_benchmarks
