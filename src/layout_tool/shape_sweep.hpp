#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "blocked_data/block_layout.hpp"
#include "layout_tool/buffer_map.hpp"

namespace layout_tool {

// Every index a 16-bit buffer index can address.
inline constexpr std::size_t index_space = 65536;

// The most columns a `rows`-row matrix can have within `bound` elements
// (and 65535, the largest column count).
std::uint16_t largest_column_count(std::uint16_t rows, std::size_t bound);

// For each row count 1 .. min(bound - 1, 65535), which column counts
// 1 .. largest_column_count(rows, bound) `layout` stores one-to-one, found
// with block_coordinates on every index that matters: [rows - 1][columns - 1].
//
// The mapping never reads the column count, so for one row count every
// shape's buffer is a prefix of the same sequence of pairs, and the shape
// rows x c is one-to-one exactly when the prefix of rows x c indices has no
// guard failure, no pair outside the matrix and no repeated pair; rows x c
// distinct pairs inside rows x c elements are then all of them. One walk
// per row count decides every column count, and it stops at the first index
// that breaks every longer prefix too: a guard, a pair outside the largest
// matrix, a repeated pair. Row counts are shared among `threads` threads.
struct ShapeSweep {
  std::vector<std::vector<bool>> one_to_one;
  std::uint64_t mapping_calls = 0;  // what the walks cost
};
ShapeSweep sweep_shapes(blocked_data::BlockLayout layout, std::size_t bound, unsigned threads);

// The sweep held against blocked_data::stores_one_to_one.
struct RuleProof {
  std::size_t one_to_one = 0;  // shapes the mapping stores one-to-one
  std::size_t examined = 0;
  std::uint64_t mapping_calls = 0;
  std::uint64_t naive_mapping_calls = 0;  // what a walk per shape would cost
  std::optional<Shape> disagreement;  // the first shape where rule and mapping differ
  bool mapping_one_to_one = false;    // what the mapping says of it
};
RuleProof prove_rule(blocked_data::BlockLayout layout, std::size_t bound, unsigned threads);

}  // namespace layout_tool
