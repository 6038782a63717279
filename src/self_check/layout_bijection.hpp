#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "blocked_data/block_coordinates.hpp"
#include "self_check/layout_shapes.hpp"
#include "tov/assertions.hpp"
#include "tov/guarded_arithmetic.hpp"

namespace self_check {

// The distinct pairs a case's mapping produced, as an ordered set of them
// would hold: pairs inside the matrix in a bitmap over its elements, the rare
// pairs outside it kept aside. Cheaper than a set by far, with the same count
// and the same verdict on the bounds. The bitmap holds `Elements` bits, the
// case's own element count, so that it stays small enough for the smallest
// worker stack (1 KiB for the largest case, where a bitmap for any shape
// would take 8 KiB of a 16 KiB stack).
template <std::size_t Elements>
class DistinctCoordinates {
 public:
  DistinctCoordinates(std::uint16_t rows, std::uint16_t columns)
      : rows_(rows), columns_(columns) {}

  void insert(blocked_data::Coordinates pair) {
    // One branch for both bounds: the common case is inside.
    if ((pair.row < rows_) & (pair.column < columns_)) {
      const std::size_t bit = std::size_t{pair.row} * columns_ + pair.column;
      words_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    } else {
      outside_.push_back(pair);
    }
  }

  std::size_t size() {
    std::size_t inside = 0;
    for (const std::uint64_t word : words_) inside += static_cast<std::size_t>(std::popcount(word));
    std::sort(outside_.begin(), outside_.end());
    outside_.erase(std::unique(outside_.begin(), outside_.end()), outside_.end());
    return inside + outside_.size();
  }

  bool all_inside() const { return outside_.empty(); }

 private:
  std::uint16_t rows_;
  std::uint16_t columns_;
  std::array<std::uint64_t, (Elements + 63) / 64> words_{};
  std::vector<blocked_data::Coordinates> outside_;
};

// Proves one case: as many distinct pairs as indices, every pair inside the
// matrix. The case is a template argument so that the mapping, inlined, sees
// its layout and shape as constants: the dispatch on the layout and the
// guards on the shape are then settled once, not at every index.
template <blocked_data::Shape Case, typename Mapping>
void check_layout_case(Mapping& mapping) {
  constexpr std::uint16_t rows = Case.rows;
  constexpr std::uint16_t columns = Case.columns;
  const std::uint16_t elements = tov::checked_mul(rows, columns);
  DistinctCoordinates<std::size_t{rows} * columns> coordinates(rows, columns);
  for (std::uint32_t linear = 0; linear < elements; ++linear) {
    coordinates.insert(mapping(Case.layout, rows, columns, static_cast<std::uint16_t>(linear)));
  }
  tov::check_equal(coordinates.size(),
                   static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  // The assertion's text is the report's established wording, not this
  // C++ condition: reports and the scripts reading them must not change.
  tov::check_that(coordinates.all_inside(),
                  "coordinates.iter().all(|&(row, column)| { row < rows && column < columns })");
}

// Proves `mapping` one-to-one from each case's buffer indices onto its whole
// matrix, case after case in table order; the first broken case ends the
// check. Taking the mapping as a parameter lets broken mappings show the
// failures.
template <typename Mapping>
void check_layouts_are_bijections(Mapping mapping) {
  [&]<std::size_t... index>(std::index_sequence<index...>) {
    (check_layout_case<layout_shapes[index]>(mapping), ...);
  }(std::make_index_sequence<layout_shapes.size()>());
}

}  // namespace self_check
