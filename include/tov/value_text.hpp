#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "tov/detail/value_kinds.hpp"

// How an assertion shows a value: value_text(v).
//
//   bool                      true, false
//   char                      'a', '\n', '\x01' (quoted, escaped)
//   other integers            42, -7 (signed char and unsigned char as numbers)
//   floating point            the shortest text that reads back exactly: 0.30000000000000004
//   strings                   "a \"b\"\n" (std::string, std::string_view, C strings; quoted,
//                             escaped; bytes of invalid UTF-8 as \xNN)
//   nullptr, null pointers    nullptr
//   other pointers            0x7ffc12345678
//   enumerations              by operator<< when there is one, else the underlying number
//   operator<<(std::ostream&, const T&)   what it writes; <unprintable: what()> when it
//                             throws (<unprintable: an exception of type T> for one that is
//                             no std::exception or has no text), and <unprintable:
//                             operator<< wrote nothing> when it writes nothing
//   pairs, optionals          (a, b); the value or nullopt
//   ranges (begin() and end())            [a, b, c], the first 32 elements
//   anything else             its bytes, {4-byte object <2a 00 00 00>}, or
//                             {24-byte object} when they are not a copy of it
//
// The stream is reached through a non-member operator<< alone (a hidden
// friend included), so that only <iosfwd> is included here and the choice
// is the same in every file, whatever it includes.
namespace tov {

std::string quoted_text(std::string_view text);
std::string char_text(char value);
std::string floating_text(float value);
std::string floating_text(double value);
std::string floating_text(long double value);
std::string pointer_text(const void* pointer);
std::string object_text(const void* object, std::size_t size, bool bytes_shown);
std::string streamed_text(void (*write)(std::ostream&, const void*), const void* value);

template <typename T>
std::string value_text(const T& value);

template <typename T>
std::string value_text(const T& value) {
  using namespace detail::value_kinds;
  if constexpr (std::same_as<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (Character<T>) {
    return char_text(value);
  } else if constexpr (std::same_as<T, std::nullptr_t>) {
    return "nullptr";
  } else if constexpr (std::is_array_v<T> && Character<std::remove_cv_t<std::remove_extent_t<T>>>) {
    // Up to the first NUL: a literal's own, or the array's end.
    const std::string_view whole(value, std::extent_v<T>);
    return quoted_text(whole.substr(0, whole.find('\0')));
  } else if constexpr (StringLike<T>) {
    if constexpr (CString<T>) {
      if (value == nullptr) return "nullptr";
    }
    return quoted_text(value);
  } else if constexpr (std::floating_point<T>) {
    return floating_text(value);
  } else if constexpr (Integer<T> && std::is_signed_v<T> && sizeof(T) <= sizeof(long long)) {
    return std::to_string(static_cast<long long>(value));
  } else if constexpr (Integer<T> && sizeof(T) <= sizeof(long long)) {
    return std::to_string(static_cast<unsigned long long>(value));
  } else if constexpr (Streamable<T>) {
    return streamed_text(
        [](std::ostream& stream, const void* streamed) {
          operator<<(stream, *static_cast<const T*>(streamed));
        },
        &value);
  } else if constexpr (std::is_enum_v<T>) {
    return value_text(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_pointer_v<T> && !std::is_function_v<std::remove_pointer_t<T>>) {
    return value == nullptr ? "nullptr" : pointer_text(value);
  } else if constexpr (OptionalLike<T>) {
    return value.has_value() ? value_text(*value) : "nullopt";
  } else if constexpr (PairLike<T>) {
    return "(" + value_text(value.first) + ", " + value_text(value.second) + ")";
  } else if constexpr (Range<T> || std::is_array_v<T>) {
    constexpr std::size_t shown = 32;
    std::string text = "[";
    std::size_t count = 0;
    for (const auto& element : value) {
      if (count < shown) text += (count == 0 ? "" : ", ") + value_text(element);
      ++count;
    }
    if (count > shown) text += ", ... (" + std::to_string(count) + " elements)";
    return text + "]";
  } else {
    return object_text(&value, sizeof(T), std::is_trivially_copyable_v<T>);
  }
}

}  // namespace tov
