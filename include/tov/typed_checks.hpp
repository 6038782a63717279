#pragma once

#include "tov/language_version.hpp"

#include <string_view>
#include <type_traits>

#include "tov/check_family.hpp"
#include "tov/check_registration.hpp"
#include "tov/detail/typed.hpp"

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
#define TOV_CHECK_TYPES(module, name, types, ...)                                     \
  template <typename CheckType>                                                       \
  void name();                                                                        \
  TOV_DETAIL_FAMILY_BASE(module, name, "TOV_CHECK_TYPES(" __VA_OPT__(, ) __VA_ARGS__) \
  TOV_DETAIL_TYPE_CHECKS(name, types, name<CheckType>())                              \
  template <typename CheckType>                                                       \
  void name()

// TOV_CHECK_TYPES with a fixture, made for each type before the body and
// destroyed after it as for TOV_CHECK_F (failures in either reported with
// "context: fixture set-up" or "context: fixture tear-down"); the body
// reaches it as `fixture`. A class template is made for the type
// (`Panel<CheckType>`), a class the same for every type:
//
//   template <typename T>
//   struct Panel {
//     std::vector<T> data = std::vector<T>(256);
//   };
//
//   TOV_CHECK_TYPES_F(tests, starts_zeroed, Panel, (float, double)) {
//     tov::check_equal(fixture.data[0], CheckType{});
//   }
#define TOV_CHECK_TYPES_F(module, name, Fixture, types, ...)                                    \
  template <typename CheckType>                                                                 \
  using name##_fixture =                                                                        \
      std::remove_pointer_t<decltype(::tov::detail::typed::fixture_for<Fixture, CheckType>())>; \
  template <typename CheckType>                                                                 \
  void name(name##_fixture<CheckType>& fixture);                                                \
  TOV_DETAIL_FAMILY_BASE(module, name, "TOV_CHECK_TYPES_F(" __VA_OPT__(, ) __VA_ARGS__)         \
  TOV_DETAIL_TYPE_CHECKS(                                                                       \
      name, types, (::tov::fixture_check_entry<name##_fixture<CheckType>, &name<CheckType>>())) \
  template <typename CheckType>                                                                 \
  void name([[maybe_unused]] name##_fixture<CheckType>& fixture)

// The members of a type list, `name_checks`, each making `call` with its
// type as CheckType, and their registration.
#define TOV_DETAIL_TYPE_CHECKS(name, types, call)                                            \
  inline constexpr std::string_view name##_type_names = #types;                              \
  struct name##_typed_body {                                                                 \
    template <typename CheckType>                                                            \
    static auto run() {                                                                      \
      return call;                                                                           \
    }                                                                                        \
  };                                                                                         \
  inline constexpr auto name##_checks =                                                      \
      ::tov::detail::typed::type_checks<name##_family, name##_type_names, name##_typed_body, \
                                        TOV_DETAIL_TYPE_LIST_ITEMS types>();                 \
  TOV_REGISTER_DESCRIPTORS(name##_checks)

#define TOV_DETAIL_TYPE_LIST_ITEMS(...) __VA_ARGS__
