#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <string_view>

#include "tov/check_failure.hpp"

namespace tov {

// Raises "assertion failed: <condition_text>" unless `condition` holds.
inline void check_that(bool condition, std::string_view condition_text,
                       SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!condition) raise_failure("assertion failed: " + std::string(condition_text), location);
}

// Raises the three-line equality message, labels aligned on their colons.
template <typename Left, typename Right>
void check_equal(const Left& left, const Right& right,
                 SourceLocation location = TOV_CURRENT_LOCATION) {
  if (!(left == right)) {
    raise_failure("assertion `left == right` failed\n  left: " + std::to_string(left) +
                      "\n right: " + std::to_string(right),
                  location);
  }
}

}  // namespace tov
