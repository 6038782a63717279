#pragma once

#include <cstddef>
#include <limits>

#include "blocked_data/layout_facts.hpp"

namespace blocked_data {

// The shape a packed buffer holds: the matrix grown to whole units. Every
// layout rounds the columns up to whole panels or blocks; a block layout,
// whose mapping reads only whole groups of rows, rounds the rows up to its
// block height too. In std::size_t, so that shapes past 16 bits have a size.
struct PaddedShape {
  std::size_t rows = 0;
  std::size_t columns = 0;
};

namespace detail {

constexpr std::size_t round_up(std::size_t value, std::size_t unit) {
  const std::size_t rest = value % unit;
  if (rest == 0) return value;
  const std::size_t rounded = value + (unit - rest);
  return rounded < value ? std::numeric_limits<std::size_t>::max() : rounded;
}

// A product that saturates: no buffer holds SIZE_MAX elements, so a count
// that does not fit asks for more than any buffer can give.
constexpr std::size_t saturating_mul(std::size_t left, std::size_t right) {
  std::size_t product = 0;
  return __builtin_mul_overflow(left, right, &product) ? std::numeric_limits<std::size_t>::max()
                                                       : product;
}

}  // namespace detail

constexpr PaddedShape padded_shape(const LayoutFacts& facts, std::size_t rows,
                                   std::size_t columns) {
  if (rows == 0 || columns == 0) return {};
  return {facts.panels() ? rows : detail::round_up(rows, facts.block_rows),
          detail::round_up(columns, facts.block_columns)};
}

// The elements of the packed buffer of a rows x columns matrix in `layout`:
// 0 when the matrix is empty or the layout outside the enumeration, SIZE_MAX
// when the count does not fit std::size_t.
constexpr std::size_t packed_size(BlockLayout layout, std::size_t rows, std::size_t columns) {
  const LayoutFacts* const facts = facts_of(layout);
  if (facts == nullptr) return 0;
  const PaddedShape padded = padded_shape(*facts, rows, columns);
  return detail::saturating_mul(padded.rows, padded.columns);
}

}  // namespace blocked_data
