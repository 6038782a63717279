#pragma once

#include "tov/language_version.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "tov/check_family.hpp"
#include "tov/check_registration.hpp"
#include "tov/failure_context.hpp"
#include "tov/value_text.hpp"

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
#define TOV_CHECK_TABLE(module, name, table, ...)                                           \
  void name(const ::tov::table_rows::RowOf<decltype(table)>& row);                              \
  inline constexpr ::tov::CheckDescriptor name##_family = ::tov::registered_check(          \
      #module "::" #name, __FILE__, __LINE__, sizeof("TOV_CHECK_TABLE(" #module ", "),      \
      sizeof(#name) - 1, nullptr __VA_OPT__(, ) __VA_ARGS__);                               \
  inline constexpr auto name##_checks = ::tov::table_rows::row_checks<name##_family, table, &name>(); \
  TOV_REGISTER_DESCRIPTORS(name##_checks)                                                  \
  void name([[maybe_unused]] const ::tov::table_rows::RowOf<decltype(table)>& row)

namespace tov::table_rows {

template <typename Table>
using RowOf = std::remove_cvref_t<decltype(*std::begin(std::declval<Table&>()))>;

template <typename Row>
concept Labelled = requires(const Row& row) { std::string_view(row.label); };

// Whether value_text shows a row by its value rather than by its bytes.
template <typename Row>
concept Shown = std::is_arithmetic_v<Row> || std::is_enum_v<Row> ||
                value_kinds::StringLike<Row> || value_kinds::Streamable<Row> ||
                value_kinds::PairLike<Row> || value_kinds::OptionalLike<Row> ||
                value_kinds::Range<Row>;

consteval std::size_t digits(std::size_t number) {
  std::size_t count = 1;
  for (; number >= 10; number /= 10) ++count;
  return count;
}

template <std::size_t Index, std::size_t Count>
inline constexpr auto padded_index = [] {
  std::array<char, digits(Count - 1)> text{};
  std::size_t rest = Index;
  for (std::size_t at = text.size(); at-- > 0; rest /= 10) text[at] = static_cast<char>('0' + rest % 10);
  return text;
}();

// A row's check: one function for all the rows of a table, which each row's
// entry calls, so that a table of thousands of rows compiles it once.
template <const auto& Table, auto Body>
[[gnu::noinline]] EntryResult run_row(std::size_t index, std::string_view label) {
  std::string line = "row " + std::string(label);
  if constexpr (Shown<RowOf<decltype(Table)>>) line += ": " + value_text(Table[index]);
  const FailureContext context(std::move(line));
  Body(Table[index]);
  return EntryResult::success();
}

template <const auto& Table, auto Body, std::size_t Index>
struct Row {
  using Value = RowOf<decltype(Table)>;

  static constexpr std::string_view suffix = [] {
    if constexpr (Labelled<Value>) {
      return std::string_view(Table[Index].label);
    } else {
      constexpr auto& index = padded_index<Index, std::size(Table)>;
      return std::string_view(index.data(), index.size());
    }
  }();

  static EntryResult entry() {
    // A copy made by the compiler, so that the suffix itself need not be
    // emitted for each row.
    constexpr std::string_view label = suffix;
    return run_row<Table, Body>(Index, label);
  }
};

template <const CheckDescriptor& Family, const auto& Table, auto Body>
consteval auto row_checks() {
  return []<std::size_t... Index>(std::index_sequence<Index...>) {
    return family::members<Family, Row<Table, Body, Index>...>();
  }(std::make_index_sequence<std::size(Table)>());
}

}  // namespace tov::table_rows
