#pragma once

#include "tov/language_version.hpp"

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tov/check_descriptor.hpp"
#include "tov/check_registration.hpp"
#include "tov/detail/family.hpp"
#include "tov/detail/value_kinds.hpp"
#include "tov/failure_context.hpp"
#include "tov/value_text.hpp"

// A table's rows as the members of a family of checks: each row's name,
// padded index or label, and its entry, which shows the row under every
// failure.
namespace tov::detail::table_rows {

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

// The body of a row on a fixture: made before the body and destroyed after
// it, as for TOV_CHECK_F, inside the row's context. One function for all
// the rows, as run_row is.
template <typename Fixture, auto Body, typename Value>
void on_fixture(const Value& row) {
  run_fixture(
      &made_fixture<Fixture>,
      [](void* fixture, const void* with) {
        Body(*static_cast<Fixture*>(fixture), *static_cast<const Value*>(with));
      },
      &row, &destroyed_fixture<Fixture>);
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

}  // namespace tov::detail::table_rows
