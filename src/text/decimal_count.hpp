#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/expected.hpp"

namespace tov {

// Decimal digits, optionally after one "+", fitting 64 bits. Zero parses;
// callers decide what it means. The error says why not: "cannot parse integer
// from empty string", "invalid digit found in string" or "number too large to
// fit in target type".
Expected<std::size_t, std::string> parse_count(std::string_view text);

}  // namespace tov
