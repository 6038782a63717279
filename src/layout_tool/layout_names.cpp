/*
 * Looks layouts up by name or by value with a linear scan of the shared table, where the first
 * match wins.
 */
#include "layout_tool/layout_names.hpp"

namespace layout_tool {

std::optional<blocked_data::BlockLayout> layout_named(std::string_view name) {
  for (const auto& named : layouts) {
    if (named.name == name) return named.layout;
  }
  return std::nullopt;
}

std::string_view name_of(blocked_data::BlockLayout layout) {
  for (const auto& named : layouts) {
    if (named.layout == layout) return named.name;
  }
  // Reached only by a value the table does not list.
  return "?";
}

}  // namespace layout_tool
