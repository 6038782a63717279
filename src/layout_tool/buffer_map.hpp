#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/shape.hpp"

namespace layout_tool {

using blocked_data::Shape;

// A mapping as blocked_data::map_index gives it: (layout, rows, index).
using Mapping = std::function<std::optional<blocked_data::Mapped>(blocked_data::BlockLayout,
                                                                 std::uint16_t, std::uint16_t)>;

// Where every index of a shape's buffer goes: the pair of each index in
// order, or the message of the guard that stopped the mapping, with the
// index it stopped at.
struct BufferMap {
  Shape shape;
  std::vector<blocked_data::Coordinates> pairs;  // by index, up to the failure
  std::optional<std::string> failure;
  std::size_t failed_index = 0;

  // The index each matrix element holds, row after row; nullopt for an
  // element no index reaches (the first index when several do).
  std::vector<std::optional<std::size_t>> index_of_element() const;
};

// Maps every index of `shape` with `mapping` (the runtime's unless a caller
// brings another), up to the first index whose guard fails.
BufferMap map_buffer(const Shape& shape, const Mapping& mapping = blocked_data::map_index);

}  // namespace layout_tool
