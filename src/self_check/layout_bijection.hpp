#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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
// worker stack (1 KiB for the largest case).
template <std::size_t Elements>
class DistinctCoordinates {
 public:

  DistinctCoordinates(std::uint16_t rows, std::uint16_t columns)
      : rows_(rows), columns_(columns) {}

  // Consecutive pairs mostly share a word of the bitmap: it is kept in a
  // register while they do, so that no update waits on the memory the one
  // before it wrote. Pairs outside the matrix, rare, are gathered in a walk
  // of their own, which keeps the common loop free of calls.
  void insert(std::span<const blocked_data::Coordinates> pairs) {
    const std::uint16_t rows = rows_;
    const std::uint16_t columns = columns_;
    const auto inside = [&](blocked_data::Coordinates pair) {
      // One branch for both bounds: the common case is inside.
      return (pair.row < rows) & (pair.column < columns);
    };
    std::uint64_t* const words = words_.data();
    std::size_t word_index = 0;
    std::uint64_t word = words[0];
    std::size_t distinct = 0;
    bool any_outside = false;
    for (const blocked_data::Coordinates pair : pairs) {
      if (!inside(pair)) [[unlikely]] {
        any_outside = true;
        continue;
      }
      const std::size_t bit = std::size_t{pair.row} * columns + pair.column;
      if (bit / 64 != word_index) {
        words[word_index] = word;
        word_index = bit / 64;
        word = words[word_index];
      }
      const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
      distinct += (word & mask) == 0 ? 1 : 0;
      word |= mask;
    }
    words[word_index] = word;
    inside_ += distinct;
    if (any_outside) {
      for (const blocked_data::Coordinates pair : pairs) {
        if (!inside(pair)) outside_.push_back(pair);
      }
    }
  }

  std::size_t size() {
    std::sort(outside_.begin(), outside_.end());
    outside_.erase(std::unique(outside_.begin(), outside_.end()), outside_.end());
    return inside_ + outside_.size();
  }

  bool all_inside() const { return outside_.empty(); }

 private:
  std::uint16_t rows_;
  std::uint16_t columns_;
  std::size_t inside_ = 0;  // distinct pairs in the bitmap
  std::array<std::uint64_t, (Elements + 63) / 64> words_{};
  std::vector<blocked_data::Coordinates> outside_;
};

// Indices mapped at a time: their pairs (1 KiB) fill a small buffer first,
// in a loop the compiler can vectorise, and are then counted.
inline constexpr std::size_t mapped_at_a_time = 256;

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
  std::array<blocked_data::Coordinates, mapped_at_a_time> pairs;
  for (std::uint32_t first = 0; first < elements; first += mapped_at_a_time) {
    const std::size_t count = std::min<std::size_t>(mapped_at_a_time, elements - first);
    for (std::size_t offset = 0; offset < count; ++offset) {
      pairs[offset] = mapping(Case.layout, rows, columns,
                              static_cast<std::uint16_t>(first + offset));
    }
    coordinates.insert(std::span(pairs.data(), count));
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
