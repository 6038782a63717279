/*
 * Holds the one table that pairs layout names with their enum values, read by the lookups in both
 * directions.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "blocked_data/block_layout.hpp"

namespace layout_tool {

struct NamedLayout {
  std::string_view name;
  blocked_data::BlockLayout layout;
};

inline constexpr std::array<NamedLayout, 6> layouts{{
    {"AmpA8", blocked_data::BlockLayout::AmpA8},
    {"AmpA16", blocked_data::BlockLayout::AmpA16},
    {"AmpB8x16", blocked_data::BlockLayout::AmpB8x16},
    {"AmpB16x16", blocked_data::BlockLayout::AmpB16x16},
    {"AmpC16", blocked_data::BlockLayout::AmpC16},
    {"AmpC16F16", blocked_data::BlockLayout::AmpC16F16},
}};

// The match is exact and case-sensitive: "AmpA8" is found, "ampa8" gives nullopt.
std::optional<blocked_data::BlockLayout> layout_named(std::string_view name);
std::string_view name_of(blocked_data::BlockLayout layout);

}  // namespace layout_tool
