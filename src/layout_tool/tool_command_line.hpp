#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout_tool/buffer_map.hpp"
#include "text/expected.hpp"

namespace layout_tool {

// What was read from the command line, or the one line that says why it is
// not a command.
template <class T>
using Parsed = tov::Expected<T, std::string>;

struct ToolCommand {
  enum class Kind { Help, Show, Draw, Verify, Shapes };
  Kind kind = Kind::Help;
  std::vector<Shape> shapes;  // one, or for verify without arguments the default ones
  bool shapes_given = false;  // the shape came from the command line
  std::vector<blocked_data::BlockLayout> layouts;  // shapes: the one named, or all six
  std::uint64_t rounds = 1;   // shapes: how many times the layouts are proven over
  bool by_index = false;      // show: the buffer in order instead of the grid
  std::string output;         // draw: the SVG file, or "-" for standard output
};

// The arguments after argument 0 as a command; verify without a shape
// verifies `verified_by_default`.
Parsed<ToolCommand> parse_tool_command(const std::vector<std::string>& arguments,
                                       const std::vector<Shape>& verified_by_default);

std::string tool_usage(const std::string& program);

}  // namespace layout_tool
