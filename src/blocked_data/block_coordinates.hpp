#pragma once

#include <cstdint>

#include "blocked_data/block_layout.hpp"

namespace blocked_data {

// The matrix element held at index `linear` of a blocked buffer of a
// `rows`-row matrix. The column count is part of the signature only: indices
// past the matrix are mapped, not refused. Raises a check failure when an
// intermediate value overflows 16 bits or a divisor is zero.
Coordinates block_coordinates(BlockLayout layout, std::uint16_t rows, std::uint16_t columns,
                              std::uint16_t linear);

}  // namespace blocked_data
