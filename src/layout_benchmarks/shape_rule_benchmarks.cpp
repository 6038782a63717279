// Proving a layout's one-to-one rule on every shape a 16-bit index
// addresses, on every processor, as `tov-layout shapes LAYOUT` proves it.

#include <optional>

#include "layout_benchmarks/layout_rows.hpp"
#include "layout_tool/shape_sweep.hpp"
#include "process/processors.hpp"
#include "tov/assertions.hpp"
#include "tov/bench_registration.hpp"

namespace layout_benchmarks {

TOV_BENCH_TABLE(shape_rule, proof, layout_rows) {
  const auto threads = static_cast<unsigned>(tov::available_processors());
  std::optional<blocked_data::Shape> disagreement;
  bench.run([&] {
    disagreement =
        layout_tool::prove_rule(row.layout, layout_tool::index_space, threads).disagreement;
  });
  tov::check_that(!disagreement.has_value(), "the rule holds on every shape");
}

}  // namespace layout_benchmarks
