/*
 * Compile-time tests that sort a type by its exact identity or by the expressions it supports; one
 * type can satisfy several, as std::string is both StringLike and a Range, so the order of trying
 * them matters.
 */
#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

// The kinds of value tov::value_text tells apart, in the order it tries them.
namespace tov::detail::value_kinds {

template <typename T>
concept Character = std::same_as<T, char>;

template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !Character<T>;

// Decay lets a literal's array type, such as const char[4], count as a C string.
template <typename T>
concept CString = std::same_as<std::decay_t<T>, const char*> || std::same_as<std::decay_t<T>, char*>;

template <typename T>
concept StringLike = CString<T> || std::same_as<T, std::string> || std::same_as<T, std::string_view>;

template <typename T>
concept Streamable = requires(std::ostream& stream, const T& value) { operator<<(stream, value); };

template <typename T>
concept PairLike = requires(const T& value) {
  value.first;
  value.second;
};

template <typename T>
concept OptionalLike = requires(const T& value) {
  { value.has_value() } -> std::same_as<bool>;
  *value;
};

// Needs begin() and end() members, so a built-in array does not match.
template <typename T>
concept Range = requires(const T& value) {
  value.begin() != value.end();
  *value.begin();
};

}  // namespace tov::detail::value_kinds
