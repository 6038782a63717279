/*
 * Turns values into readable text: quoted strings and characters, floating-point numbers, pointers
 * and raw object bytes. Strings and single characters share one set of escapes, and strings also
 * keep whole UTF-8 characters. Float and double go through std::to_chars, while long double
 * searches for its own shortest form. No function keeps state between calls.
 */
#include "tov/value_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/utf8.hpp"

namespace tov {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

std::string hex_byte(unsigned char byte) {
  return {hex_digits[byte >> 4], hex_digits[byte & 0xf]};
}

// The escape of an ASCII byte between quotes of kind `quote`, or nothing
// when it stands for itself.
std::string escaped(char character, char quote) {
  // The null character gets an escape of its own here, so an empty result can only mean that the
  // character stands for itself.
  switch (character) {
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\0': return "\\0";
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\v': return "\\v";
    default: break;
  }
  const auto byte = static_cast<unsigned char>(character);
  if (character == quote) return std::string{'\\', quote};
  if (byte < 0x20 || byte >= 0x7f) return "\\x" + hex_byte(byte);
  return {};
}

template <typename Floating>
std::string shortest_text(Floating value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating null, so the end of the text comes from result.ptr.
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string quoted_text(std::string_view text) {
  std::string quoted = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      // A whole valid UTF-8 character stays as it is; a stray byte is shown.
      const std::size_t length = utf8_character_length(text[at]);
      // substr stops at the end of the text, so a character cut short there is judged on the bytes
      // left.
      if (length > 1 && is_valid_utf8(text.substr(at, length))) {
        quoted += text.substr(at, length);
        at += length;
      } else {
        quoted += "\\x" + hex_byte(byte);
        ++at;
      }
      continue;
    }
    const std::string escape = escaped(text[at], '"');
    if (escape.empty()) {
      quoted += text[at];
    } else {
      quoted += escape;
    }
    ++at;
  }
  return quoted + "\"";
}

std::string char_text(char value) {
  const std::string escape = escaped(value, '\'');
  return "'" + (escape.empty() ? std::string(1, value) : escape) + "'";
}

std::string floating_text(float value) { return shortest_text(value); }
std::string floating_text(double value) { return shortest_text(value); }

// Not every standard library writes a long double in its shortest form: the
// fewest significant digits that read back exactly, found by trying, then
// written as the other floating types are, fixed unless scientific is
// shorter (300, 0.001, 1e+20).
std::string floating_text(long double value) {
  char scientific[64];
  int digits = 1;
  // NaN never equals itself, so it runs through every try and leaves "nan" in the buffer for the
  // isfinite test below.
  for (; digits < 40; ++digits) {
    std::snprintf(scientific, sizeof scientific, "%.*Le", digits - 1, value);
    if (std::strtold(scientific, nullptr) == value) break;
  }
  if (!std::isfinite(value)) return scientific;
  const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  // 0.001 is found as "1e-03" with one digit, giving 1 - 1 + 3 = 3 decimals; 300 is "3e+02", where
  // -2 is raised to 0.
  const int decimals = std::max(0, digits - 1 - exponent);
  const int length = std::snprintf(nullptr, 0, "%.*Lf", decimals, value);
  // A tie goes to fixed: "0.001" and "1e-03" both take 5 characters. 1e+20 would need 21 against
  // 5, so it stays scientific.
  if (length < 0 || static_cast<std::size_t>(length) > std::strlen(scientific)) return scientific;
  std::string fixed(static_cast<std::size_t>(length), '\0');
  std::snprintf(fixed.data(), fixed.size() + 1, "%.*Lf", decimals, value);
  return fixed;
}

std::string pointer_text(const void* pointer) {
  char buffer[2 + 2 * sizeof(void*)];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer,
                                    reinterpret_cast<std::uintptr_t>(pointer), 16);
  return "0x" + std::string(buffer, result.ptr);
}

std::string object_text(const void* object, std::size_t size, bool bytes_shown) {
  std::string text = "{" + std::to_string(size) + "-byte object";
  if (!bytes_shown) return text + "}";
  constexpr std::size_t shown = 32;
  const auto* bytes = static_cast<const unsigned char*>(object);
  text += " <";
  // A 40-byte object shows its first 32 bytes and then " ...".
  for (std::size_t at = 0; at < size && at < shown; ++at) {
    text += (at == 0 ? "" : " ") + hex_byte(bytes[at]);
  }
  if (size > shown) text += " ...";
  return text + ">}";
}

}  // namespace tov
