#include "text/utf8.hpp"

#include <cstdint>

namespace tov {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the valid sequence at the start of `bytes`, or 0 when it is
// invalid; `consumed` is then the length of its maximal invalid prefix.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t& consumed) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  consumed = 1;
  if (lead < 0x80) return 1;
  // Overlong two-byte leads, leads past U+10FFFF and stray continuation bytes.
  if (lead < 0xC2 || lead > 0xF4) return 0;
  const std::size_t length = utf8_character_length(bytes[0]);
  // The second byte also rules out overlong forms and surrogates.
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (lead == 0xE0) second_low = 0xA0;
  if (lead == 0xED) second_high = 0x9F;
  if (lead == 0xF0) second_low = 0x90;
  if (lead == 0xF4) second_high = 0x8F;
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return 0;
    const std::uint8_t low = i == 1 ? second_low : 0x80;
    const std::uint8_t high = i == 1 ? second_high : 0xBF;
    if (byte(i) < low || byte(i) > high) return 0;
    consumed = i + 1;
  }
  return length;
}

// Calls `each` with the pieces of `bytes` made valid, in order: its valid
// sequences, and U+FFFD for each maximal invalid subsequence.
template <typename Each>
void for_each_lossy_piece(std::string_view bytes, Each&& each) {
  while (!bytes.empty()) {
    std::size_t consumed = 0;
    const std::size_t length = valid_sequence_length(bytes, consumed);
    if (length == 0) {
      each(replacement_character);
      bytes.remove_prefix(consumed);
    } else {
      each(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
}

}  // namespace

std::size_t utf8_character_length(char lead) noexcept {
  const auto byte = static_cast<std::uint8_t>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

std::string_view utf8_prefix(std::string_view text, std::size_t limit) noexcept {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool is_valid_utf8(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    std::size_t consumed = 0;
    const std::size_t length = valid_sequence_length(bytes, consumed);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  append_utf8_lossy(text, bytes);
  return text;
}

void append_utf8_lossy(std::string& text, std::string_view bytes) {
  for_each_lossy_piece(bytes, [&text](std::string_view piece) { text.append(piece); });
}

std::size_t utf8_lossy_size(std::string_view bytes) noexcept {
  std::size_t size = 0;
  for_each_lossy_piece(bytes, [&size](std::string_view piece) { size += piece.size(); });
  return size;
}

}  // namespace tov
