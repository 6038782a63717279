#pragma once

#include <cstdint>
#include <string>

#include "blocked_data/block_layout.hpp"
#include "tov/guarded_arithmetic.hpp"

namespace blocked_data {
namespace detail {

using u16 = std::uint16_t;
using tov::checked_add;
using tov::checked_div;
using tov::checked_mul;
using tov::checked_rem;

constexpr u16 group_columns = 16;

// The stored pair at position p holds logical column pair (p AND 1) x 4 + p / 2:
// the three-bit pair number rotated right by one.
inline u16 logical_pair_of(u16 stored_pair) {
  const u16 rotated_out = checked_mul(static_cast<u16>(stored_pair & 1), u16{4});
  return checked_add(rotated_out, static_cast<u16>(stored_pair >> 1));
}

// The micro dimension is a template argument so that dividing by it costs a
// shift; its guard stays, and the compiler sees that it cannot fire.
template <u16 inner_micro_dimension>
Coordinates a_coordinates(u16 rows, u16 linear) {
  const u16 panel_elements = checked_mul(rows, inner_micro_dimension);
  const u16 panel = checked_div(linear, panel_elements);
  const u16 panel_offset = checked_rem(linear, panel_elements);
  const u16 row = checked_div(panel_offset, inner_micro_dimension);
  const u16 panel_columns = checked_mul(panel, inner_micro_dimension);
  const u16 column_in_panel = checked_rem(panel_offset, inner_micro_dimension);
  const u16 column = checked_add(panel_columns, column_in_panel);
  return {row, column};
}

// Forced inline: a call per index would cost more than the mapping itself.
template <u16 inner_micro_dimension>
[[gnu::always_inline]] inline Coordinates b_coordinates(u16 rows, u16 linear) {
  const u16 panel_elements = checked_mul(inner_micro_dimension, group_columns);
  const u16 panel = checked_div(linear, panel_elements);
  const u16 panel_offset = checked_rem(linear, panel_elements);
  const u16 inner_groups = checked_div(rows, inner_micro_dimension);
  const u16 column_group = checked_div(panel, inner_groups);
  const u16 inner_group = checked_rem(panel, inner_groups);
  const u16 load_channel = checked_div(panel_offset, inner_micro_dimension);
  const u16 inner_in_group = checked_rem(panel_offset, inner_micro_dimension);
  const u16 load_pair = static_cast<u16>(load_channel >> 1);
  const u16 logical_pair = logical_pair_of(load_pair);
  const u16 column_in_group =
      checked_add(checked_mul(logical_pair, u16{2}), static_cast<u16>(load_channel & 1));
  const u16 row = checked_add(checked_mul(inner_group, inner_micro_dimension), inner_in_group);
  const u16 column = checked_add(checked_mul(column_group, group_columns), column_in_group);
  return {row, column};
}

inline Coordinates c_coordinates(u16 rows, u16 linear) {
  const u16 panel_elements = checked_mul(rows, group_columns);
  const u16 panel = checked_div(linear, panel_elements);
  const u16 panel_offset = checked_rem(linear, panel_elements);
  const u16 physical_column = panel_offset & 15;
  const u16 physical_pair = static_cast<u16>(physical_column >> 1);
  const u16 logical_pair = logical_pair_of(physical_pair);
  const u16 row = static_cast<u16>(panel_offset >> 4);
  // Left to right, so the first failing guard is the first in the formula.
  const u16 panel_columns = checked_mul(panel, group_columns);
  const u16 pair_columns = checked_mul(logical_pair, u16{2});
  const u16 pair_start = checked_add(panel_columns, pair_columns);
  const u16 column = checked_add(pair_start, static_cast<u16>(physical_column & 1));
  return {row, column};
}

}  // namespace detail

// The matrix element held at index `linear` of a blocked buffer of a
// `rows`-row matrix. The column count is part of the signature only: indices
// past the matrix are mapped, not refused. Raises a check failure when an
// intermediate value overflows 16 bits or a divisor is zero. Defined here so
// that callers mapping whole buffers can inline it.
inline Coordinates block_coordinates(BlockLayout layout, std::uint16_t rows,
                                     std::uint16_t /*columns*/, std::uint16_t linear) {
  using namespace detail;
  switch (layout) {
    case BlockLayout::AmpA8:
      return a_coordinates<8>(rows, linear);
    case BlockLayout::AmpA16:
      return a_coordinates<16>(rows, linear);
    case BlockLayout::AmpB8x16:
      return b_coordinates<8>(rows, linear);
    case BlockLayout::AmpB16x16:
      return b_coordinates<16>(rows, linear);
    case BlockLayout::AmpC16:
      return c_coordinates(rows, linear);
    case BlockLayout::AmpC16F16:
      return c_coordinates(rows, linear);
  }
  // A value outside the enumeration can only come from a cast gone wrong.
  tov::raise_failure("invalid block layout " + std::to_string(static_cast<int>(layout)));
}

}  // namespace blocked_data
