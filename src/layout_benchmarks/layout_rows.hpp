/*
 * Turns the table of layout facts into benchmark rows at compile time, one per layout and in the
 * same order.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "blocked_data/layout_facts.hpp"

namespace layout_benchmarks {

// A benchmark per layout, named by it.
struct LayoutRow {
  std::string_view label;
  blocked_data::BlockLayout layout;
};

// Sized by layout_facts, so a layout added there gets its row here without an edit.
inline constexpr std::array<LayoutRow, blocked_data::layout_facts.size()> layout_rows = [] {
  std::array<LayoutRow, blocked_data::layout_facts.size()> rows{};
  for (std::size_t index = 0; index < rows.size(); ++index) {
    rows[index] = {blocked_data::layout_facts[index].name, blocked_data::layout_facts[index].layout};
  }
  return rows;
}();

}  // namespace layout_benchmarks
