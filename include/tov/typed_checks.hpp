#pragma once

#include "tov/language_version.hpp"

#include <cstddef>
#include <string_view>
#include <utility>

#include "tov/check_family.hpp"
#include "tov/check_registration.hpp"

// A check per type of a list:
//
//   TOV_CHECK_TYPES(tests, transposes_back, (float, double, std::int8_t)) {
//     const Matrix<CheckType> m = sample<CheckType>();
//     tov::check_equal(transposed(transposed(m)), m);
//   }
//
// gives the checks `tests::transposes_back::float`, `...::double` and
// `...::std::int8_t`, the type written as in the list (blanks as the
// preprocessor leaves them: one between words, none at the ends). The body
// is a function template; its type is `CheckType`. The list stands in
// parentheses, so that decorations can follow it and apply to every type.
// `name_checks` holds the types' descriptors, for tov::check_list.
#define TOV_CHECK_TYPES(module, name, types, ...)                                         \
  template <typename CheckType>                                                            \
  void name();                                                                             \
  inline constexpr ::tov::CheckDescriptor name##_family = ::tov::registered_check(          \
      #module "::" #name, __FILE__, __LINE__, sizeof("TOV_CHECK_TYPES(" #module ", "),      \
      sizeof(#name) - 1, nullptr __VA_OPT__(, ) __VA_ARGS__);                               \
  inline constexpr std::string_view name##_type_names = #types;                            \
  struct name##_typed_body {                                                               \
    template <typename CheckType>                                                          \
    static void run() {                                                                    \
      name<CheckType>();                                                                   \
    }                                                                                      \
  };                                                                                       \
  inline constexpr auto name##_checks =                                                    \
      ::tov::typed::type_checks<name##_family, name##_type_names, name##_typed_body,        \
                                TOV_TYPE_LIST_ITEMS types>();                              \
  TOV_REGISTER_DESCRIPTORS(name##_checks)                                                  \
  template <typename CheckType>                                                            \
  void name()

#define TOV_TYPE_LIST_ITEMS(...) __VA_ARGS__

namespace tov::typed {

// The list as the preprocessor spelled it, "(float, std::pair<int, int>)",
// split at its top-level commas: the Index-th type's text.
constexpr std::string_view type_name(std::string_view list, std::size_t index) {
  list = list.substr(1, list.size() - 2);  // the parentheses
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= list.size(); ++at) {
    const char each = at < list.size() ? list[at] : ',';
    if (each == '<' || each == '(' || each == '[' || each == '{') ++depth;
    if (each == '>' || each == ')' || each == ']' || each == '}') --depth;
    if (each == ',' && depth == 0) {
      if (index-- == 0) {
        std::string_view name = list.substr(start, at - start);
        while (name.starts_with(' ')) name.remove_prefix(1);
        return name;
      }
      start = at + 1;
    }
  }
  throw "a type list's text has fewer entries than it has types";
}

template <const std::string_view& Names, typename Body, typename Type, std::size_t Index>
struct TypedCheck {
  static constexpr std::string_view suffix = type_name(Names, Index);

  static EntryResult entry() {
    Body::template run<Type>();
    return EntryResult::success();
  }
};

template <const CheckDescriptor& Family, const std::string_view& Names, typename Body,
          typename... Types>
consteval auto type_checks() {
  return []<std::size_t... Index>(std::index_sequence<Index...>) {
    return family::members<Family, TypedCheck<Names, Body, Types, Index>...>();
  }(std::index_sequence_for<Types...>());
}

}  // namespace tov::typed
