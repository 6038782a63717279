#pragma once

#include <cstdint>
#include <string_view>

#include "blocked_data/block_layout.hpp"

namespace blocked_data {

// Whether a buffer of rows x columns elements in `layout` stores the matrix
// one-to-one: indices 0 .. rows x columns - 1 map, with no guard firing, onto
// every element exactly once. What the runtime asks before it allocates.
//
// Written from the layouts' definitions, and proven against
// block_coordinates itself on every shape a 16-bit index can address
// (1 <= rows, columns and rows x columns <= 65536) by `tov-layout shapes`:
// - A: whole column panels, unless the matrix is one row (then the buffer is
//   the row); a panel of rows x m elements must fit 16 bits.
// - B: whole blocks of m rows and whole 16-column strips; a one-block-high
//   matrix also takes 1, 2, 14 or 15 columns past the strips, the only
//   counts that the first load channels of the pair permutation fill without
//   a gap (channels 0 and 1 hold columns 0 and 1; channels 0 to 13 hold 0 to
//   13, and channel 14 holds 14).
// - C: whole 16-column panels, whose rows x 16 elements fit 16 bits; a
//   one-row matrix also takes 1, 2, 14 or 15 columns past the panels, for
//   the same reason.
constexpr bool stores_one_to_one(BlockLayout layout, std::uint16_t rows, std::uint16_t columns) {
  const std::uint32_t elements = std::uint32_t{rows} * columns;
  if (elements == 0 || elements > 65536) return false;
  const auto a_rule = [&](std::uint32_t panel_width) {
    return rows * panel_width <= 65535 && (rows == 1 || columns % panel_width == 0);
  };
  // Column counts past whole 16-column groups that the group's first
  // positions hold without a gap: 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6,
  // 7, 14.
  const auto gapless = [](unsigned past_groups) {
    return past_groups == 1 || past_groups == 2 || past_groups == 14 || past_groups == 15;
  };
  const auto b_rule = [&](std::uint16_t block_rows) {
    const unsigned past_strips = columns % 16u;
    return rows % block_rows == 0 &&
           (past_strips == 0 || (rows == block_rows && gapless(past_strips)));
  };
  switch (layout) {
    case BlockLayout::AmpA8:
      return a_rule(8);
    case BlockLayout::AmpA16:
      return a_rule(16);
    case BlockLayout::AmpB8x16:
      return b_rule(8);
    case BlockLayout::AmpB16x16:
      return b_rule(16);
    case BlockLayout::AmpC16:
    case BlockLayout::AmpC16F16: {
      const unsigned past_panels = columns % 16u;
      return rows * 16u <= 65535 && (past_panels == 0 || (rows == 1 && gapless(past_panels)));
    }
  }
  return false;
}

// The rule above in words, for people reading a report.
constexpr std::string_view one_to_one_rule(BlockLayout layout) {
  switch (layout) {
    case BlockLayout::AmpA8:
      return "one row, or at most 8191 rows and a multiple of 8 columns";
    case BlockLayout::AmpA16:
      return "one row, or at most 4095 rows and a multiple of 16 columns";
    case BlockLayout::AmpB8x16:
      return "a multiple of 8 rows and a multiple of 16 columns, or 8 rows and 16k + 1, "
             "16k + 2, 16k + 14 or 16k + 15 columns";
    case BlockLayout::AmpB16x16:
      return "a multiple of 16 rows and a multiple of 16 columns, or 16 rows and 16k + 1, "
             "16k + 2, 16k + 14 or 16k + 15 columns";
    case BlockLayout::AmpC16:
    case BlockLayout::AmpC16F16:
      return "at most 4095 rows and a multiple of 16 columns, or one row and 16k + 1, "
             "16k + 2, 16k + 14 or 16k + 15 columns";
  }
  return "none";
}

}  // namespace blocked_data
