#pragma once

// What a packed buffer must hold, from the mapping itself: for shapes a
// 16-bit index addresses, a loop over block_coordinates; past 16 bits, the
// same walk in std::size_t, which the tests hold equal to block_coordinates
// wherever that returns a pair.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/dense_matrix.hpp"
#include "blocked_data/layout_facts.hpp"
#include "blocked_data/packed_size.hpp"

namespace packing_reference {

struct Place {
  std::size_t row = 0;
  std::size_t column = 0;
};

// The mapping's three walks, step for step, in std::size_t and unguarded.
inline Place place_of(const blocked_data::LayoutFacts& facts, std::size_t rows,
                      std::size_t linear) {
  using blocked_data::Operand;
  using blocked_data::permuted_column;
  const std::size_t micro = facts.micro;
  if (facts.matrix == Operand::A) {
    const std::size_t panel_elements = rows * micro;
    const std::size_t offset = linear % panel_elements;
    return {offset / micro, linear / panel_elements * micro + offset % micro};
  }
  if (facts.matrix == Operand::B) {
    const std::size_t panel_elements = micro * 16;
    const std::size_t panel = linear / panel_elements;
    const std::size_t offset = linear % panel_elements;
    const std::size_t groups = rows / micro;
    const auto channel = static_cast<std::uint16_t>(offset / micro);
    return {panel % groups * micro + offset % micro,
            panel / groups * 16 + permuted_column(channel)};
  }
  const std::size_t panel_elements = rows * 16;
  const std::size_t offset = linear % panel_elements;
  return {offset / 16,
          linear / panel_elements * 16 + permuted_column(static_cast<std::uint16_t>(offset % 16))};
}

// Where element (row, column) sits in the matrix's storage.
inline std::size_t storage_index(const blocked_data::DenseMatrix& matrix, std::size_t row,
                                 std::size_t column) {
  return matrix.order == blocked_data::MatrixOrder::RowMajor
             ? row * matrix.leading_dimension + column
             : column * matrix.leading_dimension + row;
}

// The packed buffer of `storage`, element by element. With `sixteen_bits`
// each index is mapped by block_coordinates with the padded row count.
template <class T>
std::vector<T> packed_by_mapping(blocked_data::BlockLayout layout,
                                 const blocked_data::DenseMatrix& matrix,
                                 const std::vector<T>& storage, bool sixteen_bits) {
  const blocked_data::LayoutFacts& facts = *blocked_data::facts_of(layout);
  const std::size_t rows = blocked_data::padded_shape(facts, matrix.rows, matrix.columns).rows;
  std::vector<T> packed(blocked_data::packed_size(layout, matrix.rows, matrix.columns));
  for (std::size_t linear = 0; linear < packed.size(); ++linear) {
    Place place;
    if (sixteen_bits) {
      const blocked_data::Coordinates pair = blocked_data::block_coordinates(
          layout, static_cast<std::uint16_t>(rows), static_cast<std::uint16_t>(matrix.columns),
          static_cast<std::uint16_t>(linear));
      place = {pair.row, pair.column};
    } else {
      place = place_of(facts, rows, linear);
    }
    packed[linear] = place.row < matrix.rows && place.column < matrix.columns
                         ? storage[storage_index(matrix, place.row, place.column)]
                         : T{};
  }
  return packed;
}

}  // namespace packing_reference
