#pragma once

#include "tov/language_version.hpp"

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tov/check_descriptor.hpp"
#include "tov/detail/family.hpp"

// A type list's types as the members of a family of checks: the list's
// text split into each type's name, and each type's entry.
namespace tov::detail::typed {

constexpr bool is_word_character(char each) {
  return each == '_' || (each >= 'a' && each <= 'z') || (each >= 'A' && each <= 'Z') ||
         (each >= '0' && each <= '9');
}

// Whether the `<` at `at` opens a template's arguments: it follows a name
// (`std::vector<`), not a number or a bracket (`1 < 2`).
constexpr bool opens_arguments(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && is_word_character(text[start - 1])) --start;
  return start < end && !(text[start] >= '0' && text[start] <= '9');
}

// Calls `each` with every type's text in the list as the preprocessor
// spelled it, "(float, std::pair<int, int>, int[3])", split at its
// top-level commas. Inside parentheses, brackets and braces nothing
// splits (`std::integral_constant<int, (2 > 1)>`); outside them a `<` after
// a name opens template arguments and a `>` not after `-` closes them. A
// text that does not close what it opens gives no last entry.
template <typename Each>
constexpr void for_each_type_name(std::string_view list, Each&& each) {
  list = list.substr(1, list.size() - 2);  // the parentheses
  int brackets = 0;
  int angles = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= list.size(); ++at) {
    const char character = at < list.size() ? list[at] : ',';
    if (character == '(' || character == '[' || character == '{') {
      ++brackets;
    } else if (character == ')' || character == ']' || character == '}') {
      --brackets;
    } else if (brackets > 0) {
      continue;
    } else if (character == '<' && opens_arguments(list, at)) {
      ++angles;
    } else if (character == '>' && angles > 0 && (at == 0 || list[at - 1] != '-')) {
      --angles;
    } else if (character == ',' && angles == 0) {
      std::string_view name = list.substr(start, at - start);
      while (name.starts_with(' ')) name.remove_prefix(1);
      while (name.ends_with(' ')) name.remove_suffix(1);
      each(name);
      start = at + 1;
    }
  }
}

// The Index-th type's text.
constexpr std::string_view type_name(std::string_view list, std::size_t index) {
  std::string_view found;
  std::size_t at = 0;
  for_each_type_name(list, [&](std::string_view name) {
    if (at++ == index) found = name;
  });
  if (at <= index) throw "a type list's text has fewer entries than it has types";
  return found;
}

consteval std::size_t type_count(std::string_view list) {
  std::size_t count = 0;
  for_each_type_name(list, [&](std::string_view) { ++count; });
  return count;
}

template <const std::string_view& Names, typename Body, typename Type, std::size_t Index>
struct TypedCheck {
  static constexpr std::string_view suffix = type_name(Names, Index);

  static EntryResult entry() {
    if constexpr (std::is_same_v<decltype(Body::template run<Type>()), EntryResult>) {
      return Body::template run<Type>();
    } else {
      Body::template run<Type>();
      return EntryResult::success();
    }
  }
};

// A typed family's fixture for one type: a class template made for it
// (`Panel<CheckType>`), or a class, the same for every type. Told apart by
// which of the two declarations the fixture's name fits; never called.
template <typename Fixture, typename>
Fixture* fixture_for();
template <template <typename...> class Fixture, typename Type>
Fixture<Type>* fixture_for();

template <const CheckDescriptor& Family, const std::string_view& Names, typename Body,
          typename... Types>
consteval auto type_checks() {
  static_assert(type_count(Names) == sizeof...(Types),
                "a type list's text does not split into its types: put a template argument "
                "that holds `<` or `>` in parentheses");
  return []<std::size_t... Index>(std::index_sequence<Index...>) {
    return family::members<Family, TypedCheck<Names, Body, Types, Index>...>();
  }(std::index_sequence_for<Types...>());
}

}  // namespace tov::detail::typed
