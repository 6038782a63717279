#pragma once

#include <string>

#include "blocked_data/shape.hpp"

namespace layout_tool {

// Whether pack and unpack agree with the mapping on one shape: a matrix of
// distinct 4-byte values in each order is packed on the path a call takes
// by default, every index of the buffer is held to the element
// block_coordinates names for it (zero outside the matrix), and unpacking
// must give the matrix back, its leading dimension's gaps untouched.
struct RoundTrip {
  bool held = false;
  std::string text;  // one line
};
RoundTrip pack_round_trip(const blocked_data::Shape& shape);

}  // namespace layout_tool
