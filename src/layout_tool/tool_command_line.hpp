#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout_tool/buffer_map.hpp"

namespace layout_tool {

// A bad command line, with the one line that explains it.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ToolCommand {
  enum class Kind { Help, Show, Draw, Verify, Shapes };
  Kind kind = Kind::Help;
  std::vector<Shape> shapes;  // one, or for verify without arguments the default ones
  std::vector<blocked_data::BlockLayout> layouts;  // shapes: the one named, or all six
  bool by_index = false;      // show: the buffer in order instead of the grid
  std::string output;         // draw: the SVG file, or "-" for standard output
};

// The arguments after argument 0 as a command; verify without a shape
// verifies `verified_by_default`. Throws UsageError.
ToolCommand parse_tool_command(const std::vector<std::string>& arguments,
                               const std::vector<Shape>& verified_by_default);

std::string tool_usage(const std::string& program);

}  // namespace layout_tool
