#pragma once

#include <string>

#include "layout_tool/buffer_map.hpp"

namespace layout_tool {

// How a layout groups its buffer: into panels or blocks of `block_elements`
// indices, each made of runs of `run_elements` (a row of a panel, or a load
// channel of a block).
struct BufferStructure {
  std::size_t block_elements;
  std::size_t run_elements;
  std::string block_word;  // "panel" or "block"
  std::string run_word;    // "row of the panel" or "load channel"
};
BufferStructure structure_of(const Shape& shape);

// An SVG picture of the shape: the matrix with each element coloured by the
// panel or block that holds it (hue) and by its place in its run (lightness,
// dark first), the index written in cells large enough, and the buffer as a
// strip in index order coloured the same way; a title and a legend.
std::string draw_svg(const BufferMap& map);

}  // namespace layout_tool
