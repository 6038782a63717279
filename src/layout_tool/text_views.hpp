#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "layout_tool/buffer_map.hpp"
#include "layout_tool/shape_sweep.hpp"

namespace layout_tool {

// "AmpA8, 4 rows x 16 columns"
std::string shape_title(const Shape& shape);

// The matrix as a grid of the buffer index each element holds ("." where no
// index lands), with row and column headings, cut to `width` characters
// with a note saying so.
std::string grid_text(const BufferMap& map, std::size_t width);

// The buffer in order, 16 indices to a line, each with its (row, column),
// marked "*" when that lies outside the matrix.
std::string index_list_text(const BufferMap& map);

// Whether the shape's mapping is a bijection onto its matrix, and when not:
// how many distinct elements were hit, the first collisions, the first
// elements never stored, the indices that leave the matrix, or the guard's
// failure.
struct Verdict {
  bool bijection = false;
  std::string text;
};
Verdict verify(const BufferMap& map);

// "AmpA8: 1234 of 724064 shapes one-to-one: <the rule>", and the first shape
// where the rule and the mapping disagree, if there is one.
std::string rule_proof_text(blocked_data::BlockLayout layout, const RuleProof& proof);
// The proofs' closing line, with the time they took: "... in 2.41s".
std::string proof_time_text(std::chrono::steady_clock::duration elapsed);

}  // namespace layout_tool
