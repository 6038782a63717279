#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tov {

// "1 test", "0 tests": a count and its noun, plural unless the count is one.
inline std::string counted(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace tov
