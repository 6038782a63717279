#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tov::testing {

// The text of a file below the project root.
std::string source_text(std::string_view relative_path);

struct TextPosition {
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based
};

// Where `needle` first stands in the file (throws when it does not).
TextPosition position_in_source(std::string_view relative_path, std::string_view needle);

// "<file>:<line>:<column>" as a failure report names the call `call` (its
// text, from the callee's name on): GCC points at the opening parenthesis,
// Clang at the first character of the callee with its qualifiers.
std::string call_location(std::string_view relative_path, std::string_view call);

}  // namespace tov::testing
