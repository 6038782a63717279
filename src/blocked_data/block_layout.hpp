#pragma once

#include <compare>
#include <cstdint>

namespace blocked_data {

enum class BlockLayout : std::uint8_t {
  AmpA8 = 0,      // A: column panels 8 wide, row after row inside a panel
  AmpA16 = 1,     // A: column panels 16 wide
  AmpB8x16 = 2,   // B: blocks of 8 rows x 16 columns, one column per load channel
  AmpB16x16 = 3,  // B: blocks of 16 rows x 16 columns
  AmpC16 = 4,     // C: column panels 16 wide, columns in pair-permuted order
  AmpC16F16 = 5,  // C for 16-bit float elements; maps exactly like AmpC16
};

// A matrix element's (row, column); orders by row, then column.
struct Coordinates {
  std::uint16_t row = 0;
  std::uint16_t column = 0;

  friend constexpr auto operator<=>(const Coordinates&, const Coordinates&) = default;
};

}  // namespace blocked_data
