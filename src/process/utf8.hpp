#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tov {

// Bytes in the character a lead byte starts: 1 for ASCII (and for a byte
// that cannot start a character), else 2 to 4.
std::size_t utf8_character_length(char lead) noexcept;

// The longest start of `text` that holds at most `limit` bytes and ends on a
// character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) noexcept;

bool is_valid_utf8(std::string_view bytes) noexcept;

// Replaces each maximal invalid subsequence with U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace tov
