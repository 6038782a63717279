/*
 * Walks a shape's buffer index by index to record the matrix element each one maps to, and inverts
 * that record into the index held by each element.
 */
#include "layout_tool/buffer_map.hpp"

#include <string>

namespace layout_tool {

std::vector<std::optional<std::size_t>> BufferMap::index_of_element() const {
  std::vector<std::optional<std::size_t>> indices(shape.elements());
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    const auto [row, column] = pairs[index];
    // Without this check a pair past the last column would land in the next row: with 3 columns,
    // (0, 3) gives slot 3, which is (1, 0).
    if (row >= shape.rows || column >= shape.columns) continue;
    auto& slot = indices[std::size_t{row} * shape.columns + column];
    if (!slot) slot = index;
  }
  return indices;
}

BufferMap map_buffer(const Shape& shape, const Mapping& mapping) {
  BufferMap map{shape, {}, std::nullopt, 0};
  map.pairs.reserve(shape.elements());
  for (std::size_t index = 0; index < shape.elements(); ++index) {
    const auto mapped = mapping(shape.layout, shape.rows, static_cast<std::uint16_t>(index));
    if (!mapped || mapped->breached) {
      map.failure = mapped ? std::string(tov::guard_failure_message(mapped->breach.guard))
                           : "invalid block layout " + std::to_string(int(shape.layout));
      // Equals pairs.size(), since each earlier index added one pair.
      map.failed_index = index;
      break;
    }
    map.pairs.push_back(mapped->pair);
  }
  return map;
}

}  // namespace layout_tool
