#pragma once

#include <cstddef>

#include "blocked_data/dense_matrix.hpp"
#include "blocked_data/layout_facts.hpp"

namespace blocked_data {

// One checked pack or unpack, as the kernels take it: the shape is not
// empty, both buffers are large enough and apart, the layout is valid.
struct PackJob {
  LayoutFacts facts;
  DenseMatrix matrix;
  std::size_t element_size = 0;
  const void* from = nullptr;  // pack: the matrix; unpack: the packed buffer
  void* to = nullptr;
  // Stores that bypass the caches, for a destination too large for them.
  bool streaming = false;
};

// Each path's kernels, in a source of its own built for that path's
// instruction set.
namespace kernels {
void pack_portable(const PackJob& job);
void unpack_portable(const PackJob& job);
void pack_avx2(const PackJob& job);
void unpack_avx2(const PackJob& job);
void pack_avx512(const PackJob& job);
void unpack_avx512(const PackJob& job);
}  // namespace kernels

}  // namespace blocked_data
