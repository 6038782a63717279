#pragma once

#include <array>

#include "blocked_data/shape.hpp"

namespace self_check {

// The self-check's shape for each layout, proven in this order; the first
// broken one ends the check. tov-layout verifies the same six by default.
inline constexpr std::array<blocked_data::Shape, 6> layout_shapes{{
    {blocked_data::BlockLayout::AmpA8, 128, 32},
    {blocked_data::BlockLayout::AmpA16, 128, 32},
    {blocked_data::BlockLayout::AmpB8x16, 32, 64},
    {blocked_data::BlockLayout::AmpB16x16, 32, 64},
    {blocked_data::BlockLayout::AmpC16, 128, 64},
    {blocked_data::BlockLayout::AmpC16F16, 128, 64},
}};

}  // namespace self_check
