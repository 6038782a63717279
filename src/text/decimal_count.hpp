#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace tov {

// Why a count did not parse: "cannot parse integer from empty string",
// "invalid digit found in string" or "number too large to fit in target type".
struct CountParseError {
  std::string reason;
};

// Decimal digits, optionally after one "+", fitting 64 bits. Zero parses;
// callers decide what it means.
[[nodiscard]] std::variant<std::size_t, CountParseError> parse_count(std::string_view text);

}  // namespace tov
