#pragma once

#include <cstddef>
#include <cstdint>

#include "blocked_data/block_layout.hpp"

namespace blocked_data {

// A layout and the shape of the matrix its buffer holds.
struct Shape {
  BlockLayout layout;
  std::uint16_t rows;
  std::uint16_t columns;

  constexpr std::size_t elements() const { return std::size_t{rows} * columns; }
};

}  // namespace blocked_data
