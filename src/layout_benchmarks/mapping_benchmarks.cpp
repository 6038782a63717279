// The cost of one mapping per layout, and of the self-check's proof whole
// and case by case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/layout_facts.hpp"
#include "self_check/layout_bijection.hpp"
#include "self_check/layout_shapes.hpp"
#include "tov/bench_registration.hpp"

namespace layout_benchmarks {

namespace {

// A self-check case, named by its layout: its shape, and its proof with the
// shape a constant, as the self-check proves it. The name is read from the
// facts by the layout's value, which the facts' table is indexed by: the
// sanitizers' build cannot compare name_of's pointer at compile time.
struct CaseRow {
  std::string_view label;
  blocked_data::Shape shape;
  void (*prove)();
};

template <std::size_t Index>
void prove_case() {
  auto mapping = self_check::runtime_mapping;
  self_check::check_layout_case<self_check::layout_shapes[Index]>(mapping);
}

constexpr auto self_check_cases = []<std::size_t... Index>(std::index_sequence<Index...>) {
  return std::array<CaseRow, sizeof...(Index)>{{CaseRow{
      blocked_data::layout_facts[static_cast<std::size_t>(self_check::layout_shapes[Index].layout)]
          .name,
      self_check::layout_shapes[Index], &prove_case<Index>}...}};
}(std::make_index_sequence<self_check::layout_shapes.size()>());

constexpr std::size_t self_check_elements = [] {
  std::size_t elements = 0;
  for (const blocked_data::Shape& shape : self_check::layout_shapes) elements += shape.elements();
  return elements;
}();

}  // namespace

// Every index of the layout's self-check shape in turn, guards included.
// The shape passes through tov::keep, so that the mapping cannot be
// specialised for it, as a caller with a shape known at run time sees it:
// the whole shape, not its one-byte layout alone, which GCC then read from
// a register's stale upper bytes.
TOV_BENCH_TABLE(block_coordinates, per_index, self_check_cases) {
  blocked_data::Shape shape = row.shape;
  tov::keep(shape);
  const blocked_data::BlockLayout layout = shape.layout;
  const std::uint16_t rows = shape.rows;
  const std::uint16_t columns = shape.columns;
  const auto elements = static_cast<std::uint16_t>(shape.elements());
  std::uint16_t linear = 0;
  bench.items(1).run([&] {
    const blocked_data::Coordinates pair =
        blocked_data::block_coordinates(layout, rows, columns, linear);
    tov::keep(pair);
    linear = static_cast<std::uint16_t>(linear + 1 == elements ? 0 : linear + 1);
  });
}

TOV_BENCH(bijection, whole_check) {
  bench.items(self_check_elements).run([] {
    self_check::check_layouts_are_bijections(self_check::runtime_mapping);
  });
}

TOV_BENCH_TABLE(bijection, each_case, self_check_cases) {
  bench.items(row.shape.elements()).run([&] { row.prove(); });
}

}  // namespace layout_benchmarks
