#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "blocked_data/block_coordinates.hpp"
#include "self_check/layout_shapes.hpp"
#include "tov/assertions.hpp"
#include "tov/guarded_arithmetic.hpp"

namespace self_check {

// The distinct pairs a case's mapping produced, as an ordered set of them
// would hold: pairs inside the matrix as marks over its elements, the rare
// pairs outside it kept aside. Cheaper than a set by far, with the same count
// and the same verdict on the bounds.
template <std::size_t Elements>
class DistinctCoordinates {
  static_assert(Elements <= std::numeric_limits<std::uint16_t>::max(),
                "a 16-bit index addresses at most 65535 elements");

 public:
  // Pairs inside the matrix, each given as its element: row x columns + column.
  void insert_inside(std::span<const std::uint16_t> elements) {
    std::uint8_t* const seen = seen_->data();
    // Unrolled, so that the loop's own count and branch are shared by four
    // marks rather than paid at each.
#pragma GCC unroll 4
    for (const std::uint16_t element : elements) seen[element] = 1;
  }

  // Pairs (rows[i], columns[i]) of which some lie outside the matrix, the
  // rare case.
  void insert_any(std::span<const std::uint16_t> pair_rows,
                  std::span<const std::uint16_t> pair_columns, std::uint16_t rows,
                  std::uint16_t columns) {
    for (std::size_t index = 0; index < pair_rows.size(); ++index) {
      const blocked_data::Coordinates pair{pair_rows[index], pair_columns[index]};
      if (pair.row < rows && pair.column < columns) {
        (*seen_)[std::size_t{pair.row} * columns + pair.column] = 1;
      } else {
        outside_.push_back(pair);
      }
    }
  }

  std::size_t size() {
    // 16 bits hold the count (see the assertion above) and keep the
    // vectorised sum narrow.
    std::uint16_t inside = 0;
    for (const std::uint8_t seen : *seen_) inside = static_cast<std::uint16_t>(inside + seen);
    std::sort(outside_.begin(), outside_.end());
    outside_.erase(std::unique(outside_.begin(), outside_.end()), outside_.end());
    return inside + outside_.size();
  }

  bool all_inside() const { return outside_.empty(); }

 private:
  // A byte for each element rather than a bit: consecutive pairs mostly fall
  // in the same 64-bit word, so each bit set would wait on the one before,
  // while byte stores are independent. On the heap, since the largest case's
  // 8 KiB would crowd the smallest worker stack.
  std::unique_ptr<std::array<std::uint8_t, Elements>> seen_ =
      std::make_unique<std::array<std::uint8_t, Elements>>();
  std::vector<blocked_data::Coordinates> outside_;
};

// Indices mapped at a time: their rows and columns, then their elements
// (256 bytes each), fill small buffers in loops with no branch but the
// mapping's guards, which the compiler vectorises; the elements are then
// marked.
inline constexpr std::size_t mapped_at_a_time = 128;

// Proves one case: as many distinct pairs as indices, every pair inside the
// matrix. The case is a template argument so that the mapping, inlined, sees
// its layout and shape as constants: the dispatch on the layout and the
// guards on the shape are then settled once, not at every index.
template <blocked_data::Shape Case, typename Mapping>
void check_layout_case(Mapping& mapping) {
  constexpr std::uint16_t rows = Case.rows;
  constexpr std::uint16_t columns = Case.columns;
  const std::uint16_t elements = tov::checked_mul(rows, columns);
  DistinctCoordinates<std::size_t{rows} * columns> coordinates;
  // Rows and columns apart, so that each loop below works on plain arrays
  // of 16-bit numbers.
  std::array<std::uint16_t, mapped_at_a_time> pair_rows;
  std::array<std::uint16_t, mapped_at_a_time> pair_columns;
  std::array<std::uint16_t, mapped_at_a_time> pair_elements;
  for (std::uint32_t first = 0; first < elements; first += mapped_at_a_time) {
    const std::size_t count = std::min<std::size_t>(mapped_at_a_time, elements - first);
    for (std::size_t offset = 0; offset < count; ++offset) {
      const blocked_data::Coordinates pair =
          mapping(Case.layout, rows, columns, static_cast<std::uint16_t>(first + offset));
      pair_rows[offset] = pair.row;
      pair_columns[offset] = pair.column;
    }
    // Every row is at most the OR of all rows, so when that is below the
    // row count, all are (likewise columns): two ORs a pair, cheaper in
    // vectors than compares. It can only overstate, sending a chunk that
    // fits the matrix the slower way, which checks each pair; for the
    // power-of-two shapes of the self-check it never does.
    std::uint16_t rows_or = 0;
    std::uint16_t columns_or = 0;
    for (std::size_t offset = 0; offset < count; ++offset) {
      rows_or |= pair_rows[offset];
      columns_or |= pair_columns[offset];
      // Any value will do for a pair outside: the chunk then takes the
      // slower way, which reads the pairs instead.
      pair_elements[offset] =
          static_cast<std::uint16_t>(pair_rows[offset] * columns + pair_columns[offset]);
    }
    if (rows_or < rows && columns_or < columns) [[likely]] {
      coordinates.insert_inside(std::span(pair_elements.data(), count));
    } else {
      coordinates.insert_any(std::span(pair_rows.data(), count),
                             std::span(pair_columns.data(), count), rows, columns);
    }
  }
  tov::check_equal(coordinates.size(),
                   static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  // The assertion's text is the report's established wording, not this
  // C++ condition: reports and the scripts reading them must not change.
  tov::check_that(coordinates.all_inside(),
                  "coordinates.iter().all(|&(row, column)| { row < rows && column < columns })");
}

// The runtime's own mapping as the check takes it: a lambda rather than the
// function's address, so that it is inlined.
inline constexpr auto runtime_mapping = [](blocked_data::BlockLayout layout, std::uint16_t rows,
                                           std::uint16_t columns, std::uint16_t linear) {
  return blocked_data::block_coordinates(layout, rows, columns, linear);
};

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
