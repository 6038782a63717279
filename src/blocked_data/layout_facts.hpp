#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "blocked_data/block_layout.hpp"

namespace blocked_data {

// Which operand of the product C = A x B a layout holds; each has its own
// walk through the buffer.
enum class Operand : std::uint8_t { A, B, C };

// What defines a layout. The mapping, the one-to-one rule, the drawing and
// the names all read these; a layout is changed or added here alone.
struct LayoutFacts {
  BlockLayout layout;
  std::string_view name;
  Operand matrix;
  // A, C: a panel's width; B: a block's height.
  std::uint16_t micro;
  // The unit the buffer is cut into: block_rows x block_columns elements, or
  // with block_rows 0 a panel as high as the matrix.
  std::uint16_t block_rows;
  std::uint16_t block_columns;
  // Columns stored in pair-permuted order within each 16-column group.
  bool permuted_columns;

  constexpr bool panels() const { return block_rows == 0; }
};

inline constexpr std::array<LayoutFacts, 6> layout_facts{{
    {BlockLayout::AmpA8, "AmpA8", Operand::A, 8, 0, 8, false},
    {BlockLayout::AmpA16, "AmpA16", Operand::A, 16, 0, 16, false},
    {BlockLayout::AmpB8x16, "AmpB8x16", Operand::B, 8, 8, 16, true},
    {BlockLayout::AmpB16x16, "AmpB16x16", Operand::B, 16, 16, 16, true},
    {BlockLayout::AmpC16, "AmpC16", Operand::C, 16, 0, 16, true},
    {BlockLayout::AmpC16F16, "AmpC16F16", Operand::C, 16, 0, 16, true},
}};

// The table is indexed by the enumeration's value.
static_assert([] {
  for (std::size_t index = 0; index < layout_facts.size(); ++index) {
    if (static_cast<std::size_t>(layout_facts[index].layout) != index) return false;
  }
  return true;
}());

// The facts of `layout`, or nullptr for a value outside the enumeration.
constexpr const LayoutFacts* facts_of(BlockLayout layout) {
  const auto index = static_cast<std::size_t>(layout);
  return index < layout_facts.size() ? &layout_facts[index] : nullptr;
}

// The facts of the layout called `name`, or nullptr.
constexpr const LayoutFacts* facts_named(std::string_view name) {
  for (const auto& facts : layout_facts) {
    if (facts.name == name) return &facts;
  }
  return nullptr;
}

constexpr std::string_view name_of(BlockLayout layout) {
  const LayoutFacts* const facts = facts_of(layout);
  return facts != nullptr ? facts->name : "?";
}

// The column stored at `position` of a pair-permuted 16-column group: the
// stored pair p holds logical pair (p AND 1) x 4 + p / 2, the three-bit pair
// number rotated right by one. Columns 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12,
// 13, 6, 7, 14, 15.
inline constexpr std::uint16_t permuted_group_columns = 16;

constexpr std::uint16_t permuted_column(std::uint16_t position) {
  const auto pair = static_cast<unsigned>((position >> 1) & 7u);
  const auto logical_pair = (pair & 1u) * 4u + (pair >> 1);
  return static_cast<std::uint16_t>(logical_pair * 2u + (position & 1u));
}

}  // namespace blocked_data
