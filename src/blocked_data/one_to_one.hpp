#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/block_layout.hpp"
#include "blocked_data/layout_facts.hpp"

namespace blocked_data {
namespace detail {

// Whether the first `past_groups` positions of a permuted group hold
// columns 0 .. past_groups - 1 without a gap: 1, 2, 14 and 15 of them.
constexpr bool gapless(unsigned past_groups) {
  unsigned widest = 0;
  for (unsigned position = 0; position < past_groups; ++position) {
    widest = std::max<unsigned>(widest, permuted_column(static_cast<std::uint16_t>(position)));
  }
  return past_groups > 0 && widest + 1 == past_groups;
}

// The rows of the one unit high matrix that may end in a part of a group:
// one row for panels, one block's rows for blocks.
constexpr std::uint16_t lone_unit_rows(const LayoutFacts& facts) {
  return facts.panels() ? std::uint16_t{1} : facts.block_rows;
}

}  // namespace detail

// Whether a buffer of rows x columns elements in `layout` stores the matrix
// one-to-one: indices 0 .. rows x columns - 1 map, with no guard firing, onto
// every element exactly once. What the runtime asks before it allocates.
//
// Written from the layouts' facts, and proven against the mapping itself on
// every shape a 16-bit index can address (1 <= rows, columns and rows x
// columns <= 65536) by `tov-layout shapes`:
// - the row count must pass the mapping's guards (the guards depend on it
//   alone: a panel of rows x width elements must fit 16 bits, a matrix must
//   hold a block), and a block layout takes whole blocks of rows;
// - the columns fill whole units, unless the matrix is one unit high (one
//   row of panels, one block): then any column count when the columns are
//   stored in order, and with permuted columns the counts past whole groups
//   that the group's first positions hold without a gap.
inline bool stores_one_to_one(BlockLayout layout, std::uint16_t rows, std::uint16_t columns) {
  const std::uint32_t elements = std::uint32_t{rows} * columns;
  const LayoutFacts* const facts = facts_of(layout);
  if (facts == nullptr || elements == 0 || elements > 65536) return false;
  const auto mapped = map_index(layout, rows, 0);
  if (!mapped || mapped->breached) return false;
  if (!facts->panels() && rows % facts->block_rows != 0) return false;
  const unsigned past_units = columns % facts->block_columns;
  return past_units == 0 || (rows == detail::lone_unit_rows(*facts) &&
                             (!facts->permuted_columns || detail::gapless(past_units)));
}

// The rule above in words, for people reading a report.
inline std::string one_to_one_rule(BlockLayout layout) {
  const LayoutFacts* const facts = facts_of(layout);
  if (facts == nullptr) return "none";
  const std::string width = std::to_string(facts->block_columns);
  const std::string whole_rows =
      facts->panels() ? "at most " + std::to_string(65535 / facts->block_columns) + " rows"
                      : "a multiple of " + std::to_string(facts->block_rows) + " rows";
  const std::string whole = whole_rows + " and a multiple of " + width + " columns";
  const std::uint16_t lone_rows = detail::lone_unit_rows(*facts);
  const std::string lone = lone_rows == 1 ? "one row" : std::to_string(lone_rows) + " rows";
  if (!facts->permuted_columns) return lone + ", or " + whole;
  std::string counts;
  std::string last;
  for (unsigned past = 1; past < facts->block_columns; ++past) {
    if (!detail::gapless(past)) continue;
    if (!last.empty()) counts += (counts.empty() ? "" : ", ") + last;
    last = width + "k + " + std::to_string(past);
  }
  return whole + ", or " + lone + " and " + counts + " or " + last + " columns";
}

}  // namespace blocked_data
