#pragma once

#include <string>
#include <string_view>

namespace tov {

bool is_valid_utf8(std::string_view bytes) noexcept;

// Replaces each maximal invalid subsequence with U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace tov
