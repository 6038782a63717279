#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tov {

// Bytes in the character a lead byte starts, read from its high bits alone:
// 1 below 0xC0 (ASCII, and continuation bytes, which start no character),
// 2 from 0xC0 (0xC0 and 0xC1 too, though only overlong forms start with
// them), 3 from 0xE0, 4 from 0xF0 (0xF5 to 0xFF too, past U+10FFFF). Whether
// the sequence is valid is is_valid_utf8's question.
std::size_t utf8_character_length(char lead) noexcept;

// The longest start of `text` that holds at most `limit` bytes and ends on a
// character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) noexcept;

bool is_valid_utf8(std::string_view bytes) noexcept;

// Replaces each maximal invalid subsequence with U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);
// The same, appended to `text`.
void append_utf8_lossy(std::string& text, std::string_view bytes);
// The length of to_utf8_lossy(bytes), found without making it.
std::size_t utf8_lossy_size(std::string_view bytes) noexcept;

}  // namespace tov
