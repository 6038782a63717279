#include "layout_tool/buffer_map.hpp"

#include <memory>

#include "process/capture_buffer.hpp"
#include "tov/check_failure.hpp"

namespace layout_tool {

std::vector<std::optional<std::size_t>> BufferMap::index_of_element() const {
  std::vector<std::optional<std::size_t>> indices(shape.elements());
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    const auto [row, column] = pairs[index];
    if (row >= shape.rows || column >= shape.columns) continue;
    auto& slot = indices[std::size_t{row} * shape.columns + column];
    if (!slot) slot = index;
  }
  return indices;
}

BufferMap map_buffer(const Shape& shape, const Mapping& mapping) {
  BufferMap map{shape, {}, std::nullopt, 0};
  map.pairs.reserve(shape.elements());
  // A guard's failure report is kept out of the tool's output; its message
  // is what the tool shows.
  const tov::CaptureScope quiet(std::make_shared<tov::CaptureBuffer>());
  for (std::size_t index = 0; index < shape.elements(); ++index) {
    try {
      map.pairs.push_back(
          mapping(shape.layout, shape.rows, shape.columns, static_cast<std::uint16_t>(index)));
    } catch (const tov::CheckFailure& failure) {
      map.failure = failure.message();
      map.failed_index = index;
      break;
    }
  }
  return map;
}

}  // namespace layout_tool
