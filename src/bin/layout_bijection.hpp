#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

#include "blocked_data/block_coordinates.hpp"
#include "check_failure/assertions.hpp"
#include "check_failure/guarded_arithmetic.hpp"

namespace tests {

struct LayoutCase {
  blocked_data::BlockLayout layout;
  std::uint16_t rows;
  std::uint16_t columns;
};

// One fixed shape per layout, walked in this order; the first broken case
// ends the check.
inline constexpr std::array<LayoutCase, 6> layout_cases{{
    {blocked_data::BlockLayout::AmpA8, 128, 32},
    {blocked_data::BlockLayout::AmpA16, 128, 32},
    {blocked_data::BlockLayout::AmpB8x16, 32, 64},
    {blocked_data::BlockLayout::AmpB16x16, 32, 64},
    {blocked_data::BlockLayout::AmpC16, 128, 64},
    {blocked_data::BlockLayout::AmpC16F16, 128, 64},
}};

// Proves `mapping` one-to-one from each case's buffer indices onto its whole
// matrix: as many distinct pairs as indices, every pair inside the matrix.
// Taking the mapping as a parameter lets broken mappings show the failures.
template <typename Mapping>
void check_layouts_are_bijections(Mapping mapping) {
  for (const auto& [layout, rows, columns] : layout_cases) {
    const std::uint16_t elements = tov::checked_mul(rows, columns);
    std::set<blocked_data::Coordinates> coordinates;
    for (std::uint32_t linear = 0; linear < elements; ++linear) {
      coordinates.insert(mapping(layout, rows, columns, static_cast<std::uint16_t>(linear)));
    }
    tov::check_equal(coordinates.size(),
                     static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    bool all_inside = true;
    for (const auto& [row, column] : coordinates) {
      if (!(row < rows && column < columns)) {
        all_inside = false;
        break;
      }
    }
    tov::check_that(all_inside,
                    "coordinates.iter().all(|&(row, column)| { row < rows && column < columns })");
  }
}

}  // namespace tests
