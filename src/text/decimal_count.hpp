#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/expected.hpp"

namespace tov {

// Decimal digits, optionally after one "+", fitting 64 bits. Zero parses;
// callers decide what it means. The error says why not: "cannot parse integer
// from empty string", "invalid digit found in string" or "number too large to
// fit in target type".
Expected<std::size_t, std::string> parse_count(std::string_view text);

// A count and at most `decimals` decimals after a point ("2", "0.25"), as a
// count of its smallest unit (2.5 with three decimals is 2500); none when the
// text is not one, or its whole part passes `largest_whole`.
std::optional<std::size_t> parse_fixed_point(std::string_view text, std::size_t decimals,
                                             std::size_t largest_whole);

}  // namespace tov
