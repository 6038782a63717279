// Packing a matrix into each layout: `pack::LAYOUT::TYPE::SIZE[::column-major]`.

#include "layout_benchmarks/packing_workload.hpp"
#include "tov/bench_registration.hpp"

namespace layout_benchmarks::packing {

using blocked_data::BlockLayout;

// The layout is written twice, in the registered name and in the argument; the two must agree, or
// results are filed under the wrong layout. Element type, size and order come from the row.
TOV_BENCH_TABLE(pack, AmpA8, packing_rows) {
  measure_packing(bench, Direction::Pack, BlockLayout::AmpA8, row);
}
TOV_BENCH_TABLE(pack, AmpA16, packing_rows) {
  measure_packing(bench, Direction::Pack, BlockLayout::AmpA16, row);
}
TOV_BENCH_TABLE(pack, AmpB8x16, packing_rows) {
  measure_packing(bench, Direction::Pack, BlockLayout::AmpB8x16, row);
}
TOV_BENCH_TABLE(pack, AmpB16x16, packing_rows) {
  measure_packing(bench, Direction::Pack, BlockLayout::AmpB16x16, row);
}
TOV_BENCH_TABLE(pack, AmpC16, packing_rows) {
  measure_packing(bench, Direction::Pack, BlockLayout::AmpC16, row);
}
// Each run packs the same source into the same buffer, so iterations do equal work.
TOV_BENCH_TABLE(pack, AmpC16F16, packing_rows) {
  measure_packing(bench, Direction::Pack, BlockLayout::AmpC16F16, row);
}

}  // namespace layout_benchmarks::packing
