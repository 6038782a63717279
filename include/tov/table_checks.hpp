#pragma once

#include "tov/language_version.hpp"

#include "tov/check_family.hpp"
#include "tov/check_registration.hpp"
#include "tov/detail/table_rows.hpp"

// A check per row of a table known at compile time:
//
//   struct Shape {
//     std::string_view label;
//     int rows, columns;
//   };
//   inline constexpr std::array shapes{Shape{"square", 16, 16}, Shape{"tall", 64, 8}};
//
//   TOV_CHECK_TABLE(tests, fills_every_element, shapes) {
//     tov::check_equal(filled(row.rows, row.columns), row.rows * row.columns);
//   }
//
// gives the checks `tests::fills_every_element::square` and `...::tall`, each
// a check like any other (listed, filtered, sharded, reported alone). The
// body reaches its row as `row`. A row with a `label` member (text) is named
// by it; any other row by its index, padded with zeros so that the names
// sort in the table's order (`::00` to `::11` for twelve rows). Each failure
// report carries the row: "context: row LABEL", followed by ": VALUE" when
// the row has a text an assertion would show (an operator<<, a number, a
// pair, ...). The table is any constant array (std::array or a built-in
// one) with static storage; in a header, make it `inline constexpr` so that
// every file sees one table. Decorations follow the table and apply to
// every row. `name_checks` holds the rows' descriptors, for tov::check_list.
#define TOV_CHECK_TABLE(module, name, table, ...)                                     \
  void name(const ::tov::detail::table_rows::RowOf<decltype(table)>& row);            \
  TOV_DETAIL_FAMILY_BASE(module, name, "TOV_CHECK_TABLE(" __VA_OPT__(, ) __VA_ARGS__) \
  inline constexpr auto name##_checks =                                               \
      ::tov::detail::table_rows::row_checks<name##_family, table, &name>();           \
  TOV_REGISTER_DESCRIPTORS(name##_checks)                                             \
  void name([[maybe_unused]] const ::tov::detail::table_rows::RowOf<decltype(table)>& row)

// TOV_CHECK_TABLE with a fixture, made for each row before the body and
// destroyed after it as for TOV_CHECK_F, inside the row's context (failures
// in either reported with "context: fixture set-up" or "context: fixture
// tear-down" under the row's line); the body reaches it as `fixture`:
//
//   TOV_CHECK_TABLE_F(tests, packs_every_shape, Buffers, shapes) {
//     fixture.a.resize(row.rows * row.columns);
//   }
#define TOV_CHECK_TABLE_F(module, name, Fixture, table, ...)                                 \
  void name(Fixture& fixture, const ::tov::detail::table_rows::RowOf<decltype(table)>& row); \
  TOV_DETAIL_FAMILY_BASE(module, name, "TOV_CHECK_TABLE_F(" __VA_OPT__(, ) __VA_ARGS__)      \
  inline constexpr auto name##_checks = ::tov::detail::table_rows::row_checks<               \
      name##_family, table,                                                                  \
      &::tov::detail::table_rows::on_fixture<                                                \
          Fixture, &name, ::tov::detail::table_rows::RowOf<decltype(table)>>>();             \
  TOV_REGISTER_DESCRIPTORS(name##_checks)                                                    \
  void name([[maybe_unused]] Fixture& fixture,                                               \
            [[maybe_unused]] const ::tov::detail::table_rows::RowOf<decltype(table)>& row)
