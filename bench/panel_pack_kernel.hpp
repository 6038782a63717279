#pragma once

// The kernel the benchmark of the benchmarks measures, shared by its driver
// and by the Google Benchmark program it is set beside: a 1024 x 1024 float
// matrix packed into panels 16 columns wide with a plain loop.

#include <cstddef>
#include <vector>

namespace panel_pack {

inline constexpr std::size_t rows = 1024;
inline constexpr std::size_t columns = 1024;
inline constexpr std::size_t panel_width = 16;
inline constexpr std::size_t matrix_bytes = rows * columns * sizeof(float);

// Packs the first `packed_rows` rows of `source` into panels that tall.
[[gnu::noinline]] inline void pack(const float* source, float* panels, std::size_t packed_rows) {
  for (std::size_t panel = 0; panel < columns / panel_width; ++panel) {
    float* out = panels + panel * panel_width * packed_rows;
    const float* in = source + panel * panel_width;
    for (std::size_t row = 0; row < packed_rows; ++row) {
      for (std::size_t column = 0; column < panel_width; ++column) {
        out[row * panel_width + column] = in[row * columns + column];
      }
    }
  }
}

// The matrix, and a second one as large: a slowdown is injected by packing
// `extra_rows` rows of the second too, a share more of the same work. They
// are the next rows of it each time, so that they come from the same cache
// as the matrix's own and cost what as many of its rows cost.
struct Matrices {
  explicit Matrices(std::size_t extra_rows)
      : source(rows * columns), panels(rows * columns), extra_source(source.size()),
        extra_panels(panels.size()), extra(extra_rows) {
    for (std::size_t index = 0; index < source.size(); ++index) {
      source[index] = static_cast<float>(index % 1000);
      extra_source[index] = static_cast<float>(index % 999);
    }
  }
  std::vector<float> source;
  std::vector<float> panels;
  std::vector<float> extra_source;
  std::vector<float> extra_panels;
  std::size_t extra;
  std::size_t next_extra = 0;
};

// The kernel, and the injected share when `slowed`.
[[gnu::noinline]] inline void pack_matrix(Matrices& matrices, bool slowed) {
  pack(matrices.source.data(), matrices.panels.data(), rows);
  if (slowed && matrices.extra != 0) {
    const std::size_t offset = matrices.next_extra * columns;
    pack(matrices.extra_source.data() + offset, matrices.extra_panels.data() + offset,
         matrices.extra);
    matrices.next_extra += matrices.extra;
    if (matrices.next_extra + matrices.extra > rows) {
      matrices.next_extra = 0;
    }
  }
}

}  // namespace panel_pack
