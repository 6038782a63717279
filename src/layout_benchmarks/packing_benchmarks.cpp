// Packing a matrix into each layout and unpacking it back, a registration
// per layout and direction so that each name reads as it is filtered:
// `pack::LAYOUT::TYPE::SIZE[::column-major]` and `unpack::...`.

#include "layout_benchmarks/packing_workload.hpp"
#include "tov/bench_registration.hpp"

namespace layout_benchmarks::packing {

using blocked_data::BlockLayout;

// The row's byte count fixes the matrix's sides through matrix_of: 4 MiB of float is 1024 by 1024,
// while 4 MiB of 16-bit elements is 1024 rows by 2048 columns, since rows double only while four
// times their square still fits.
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
TOV_BENCH_TABLE(pack, AmpC16F16, packing_rows) {
  measure_packing(bench, Direction::Pack, BlockLayout::AmpC16F16, row);
}

}  // namespace layout_benchmarks::packing

namespace layout_benchmarks::unpacking {

using blocked_data::BlockLayout;

// The workload packs its buffer once while it is built, so the first timed unpack already reads
// packed data. Unpacking then writes back the values the matrix already held, which leaves both
// buffers unchanged from one iteration to the next.
TOV_BENCH_TABLE(unpack, AmpA8, packing_rows) {
  measure_packing(bench, Direction::Unpack, BlockLayout::AmpA8, row);
}
TOV_BENCH_TABLE(unpack, AmpA16, packing_rows) {
  measure_packing(bench, Direction::Unpack, BlockLayout::AmpA16, row);
}
TOV_BENCH_TABLE(unpack, AmpB8x16, packing_rows) {
  measure_packing(bench, Direction::Unpack, BlockLayout::AmpB8x16, row);
}
TOV_BENCH_TABLE(unpack, AmpB16x16, packing_rows) {
  measure_packing(bench, Direction::Unpack, BlockLayout::AmpB16x16, row);
}
TOV_BENCH_TABLE(unpack, AmpC16, packing_rows) {
  measure_packing(bench, Direction::Unpack, BlockLayout::AmpC16, row);
}
TOV_BENCH_TABLE(unpack, AmpC16F16, packing_rows) {
  measure_packing(bench, Direction::Unpack, BlockLayout::AmpC16F16, row);
}

}  // namespace layout_benchmarks::unpacking
