#pragma once

// The pack and unpack kernels of every path, written once with the
// compilers' vector extensions and built by each path's source for its own
// instruction set. Everything here has internal linkage: a function built
// for AVX-512 in one source must never be the copy the linker keeps for
// another path.
//
// Each layout moves whole lines: a run of elements contiguous in the packed
// buffer is either contiguous in the matrix too (copied, or for the C
// layouts permuted by pairs) or one element of each of several matrix lines
// (transposed in registers, a tile of 8 or 16 lines at a time). Rows are
// tiled across all panels or blocks for a row-major matrix, and panels or
// column groups taken one after another for a column-major one, so that the
// matrix is walked in its own order and no panel is walked down the rows at
// the stride of a row.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "blocked_data/layout_facts.hpp"
#include "blocked_data/pack_job.hpp"

// The vectors here pass between functions that are always inlined and have
// internal linkage: no call crosses the ABI the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace blocked_data::kernels {
namespace {

template <class E, std::size_t N>
struct VectorOf {
  typedef E type __attribute__((vector_size(sizeof(E) * N)));
};
template <class E, std::size_t N>
using Vector = typename VectorOf<E, N>::type;

// The widest square tile of E whose line fits 64 bytes, at most 16.
template <class E>
inline constexpr std::size_t tile_lines = sizeof(E) == 8 ? 8 : 16;

// Stores that bypass the caches, on the widest aligned unit the
// instruction set has; an unaligned line is stored normally.
template <std::size_t bytes>
[[gnu::always_inline]] inline void stream_bytes(void* to, const void* data) {
  const auto address = reinterpret_cast<std::uintptr_t>(to);
#if defined(__AVX512F__)
  if constexpr (bytes % 64 == 0) {
    if (address % 64 == 0) {
      for (std::size_t offset = 0; offset < bytes; offset += 64) {
        __m512i unit;
        std::memcpy(&unit, static_cast<const char*>(data) + offset, 64);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(static_cast<char*>(to) + offset), unit);
      }
      return;
    }
  }
#endif
#if defined(__AVX__)
  if constexpr (bytes % 32 == 0) {
    if (address % 32 == 0) {
      for (std::size_t offset = 0; offset < bytes; offset += 32) {
        __m256i unit;
        std::memcpy(&unit, static_cast<const char*>(data) + offset, 32);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(static_cast<char*>(to) + offset), unit);
      }
      return;
    }
  }
#endif
  if constexpr (bytes % 16 == 0) {
    if (address % 16 == 0) {
      for (std::size_t offset = 0; offset < bytes; offset += 16) {
        __m128i unit;
        std::memcpy(&unit, static_cast<const char*>(data) + offset, 16);
        _mm_stream_si128(reinterpret_cast<__m128i*>(static_cast<char*>(to) + offset), unit);
      }
      return;
    }
  }
  std::memcpy(to, data, bytes);
}

template <bool streaming, class V>
[[gnu::always_inline]] inline void store(void* to, const V& value) {
  if constexpr (streaming) {
    stream_bytes<sizeof(V)>(to, &value);
  } else {
    std::memcpy(to, &value, sizeof(V));
  }
}

template <class V>
[[gnu::always_inline]] inline V load(const void* from) {
  V value;
  std::memcpy(&value, from, sizeof(V));
  return value;
}

// Position i of the interleaving of the first (or last) halves of two
// N-element vectors: a0 b0 a1 b1 ...
constexpr int interleaved(std::size_t lines, int position, bool high) {
  return position / 2 + (position % 2) * static_cast<int>(lines) +
         (high ? static_cast<int>(lines) / 2 : 0);
}

template <bool high, class V, int... position>
[[gnu::always_inline]] inline V interleave(const V& left, const V& right,
                                           std::integer_sequence<int, position...>) {
  return __builtin_shufflevector(left, right, interleaved(sizeof...(position), position, high)...);
}

// An N x N tile: out[j][i] = in[i][j]. log2(N) rounds that interleave line
// i with line i + N/2 leave the tile transposed.
template <class E, std::size_t N, bool streaming>
[[gnu::always_inline]] inline void transpose_square(const E* const* in, E* const* out) {
  using V = Vector<E, N>;
  constexpr auto positions = std::make_integer_sequence<int, static_cast<int>(N)>{};
  V lines[N];
  for (std::size_t i = 0; i < N; ++i) lines[i] = load<V>(in[i]);
  for (std::size_t round = 1; round < N; round *= 2) {
    V next[N];
    for (std::size_t i = 0; i < N / 2; ++i) {
      next[2 * i] = interleave<false>(lines[i], lines[i + N / 2], positions);
      next[2 * i + 1] = interleave<true>(lines[i], lines[i + N / 2], positions);
    }
    for (std::size_t i = 0; i < N; ++i) lines[i] = next[i];
  }
  for (std::size_t i = 0; i < N; ++i) store<streaming>(out[i], lines[i]);
}

// A tile with lines missing (nullptr) or cut short: read through a zeroed
// copy, so that pack writes zero where the matrix has no element, and only
// `out_elements` of each present output line are written.
template <class E, std::size_t N, bool streaming>
void transpose_tile(const E* const* in, std::size_t in_elements, E* const* out,
                    std::size_t out_elements) {
  bool whole = in_elements == N && out_elements == N;
  for (std::size_t i = 0; i < N; ++i) whole = whole && in[i] != nullptr && out[i] != nullptr;
  if (whole) {
    transpose_square<E, N, streaming>(in, out);
    return;
  }
  E staged[N][N] = {};
  E turned[N][N];
  const E* staged_lines[N];
  E* turned_lines[N];
  for (std::size_t i = 0; i < N; ++i) {
    if (in[i] != nullptr) std::memcpy(staged[i], in[i], in_elements * sizeof(E));
    staged_lines[i] = staged[i];
    turned_lines[i] = turned[i];
  }
  transpose_square<E, N, false>(staged_lines, turned_lines);
  for (std::size_t i = 0; i < N; ++i) {
    if (out[i] != nullptr) std::memcpy(out[i], turned[i], out_elements * sizeof(E));
  }
}

// Packing: a packed line of `length` elements from a matrix run of `valid`
// (0 or nullptr: none), zero after it. Unpacking: the run back from the
// line.
template <class E, std::size_t length, bool packing, bool streaming>
[[gnu::always_inline]] inline void copy_line(E* matrix_run, std::size_t valid, E* packed_line) {
  using V = Vector<E, length>;
  if constexpr (packing) {
    if (matrix_run != nullptr && valid == length) {
      store<streaming>(packed_line, load<V>(matrix_run));
      return;
    }
    if (matrix_run == nullptr) valid = 0;
    if (valid != 0) std::memcpy(packed_line, matrix_run, valid * sizeof(E));
    std::memset(packed_line + valid, 0, (length - valid) * sizeof(E));
  } else {
    if (matrix_run == nullptr) return;
    if (valid == length) {
      store<streaming>(matrix_run, load<V>(packed_line));
    } else {
      std::memcpy(matrix_run, packed_line, valid * sizeof(E));
    }
  }
}

// The pair permutation of a 16-column group as shuffle indices: packed
// position q holds column permuted_column(q), and column c sits at
// position placed_at(c).
constexpr int placed_at(std::size_t column) {
  for (std::uint16_t position = 0; position < permuted_group_columns; ++position) {
    if (permuted_column(position) == column) return position;
  }
  return -1;
}

template <bool packing, class V, int... position>
[[gnu::always_inline]] inline V permute(const V& line, std::integer_sequence<int, position...>) {
  if constexpr (packing) {
    return __builtin_shufflevector(line, line, permuted_column(position)...);
  } else {
    return __builtin_shufflevector(line, line, placed_at(position)...);
  }
}

// One row of a C panel, its 16 columns in permuted order.
template <class E, bool packing, bool streaming>
[[gnu::always_inline]] inline void permute_line(E* matrix_run, std::size_t valid,
                                                E* packed_line) {
  using V = Vector<E, 16>;
  constexpr auto positions = std::make_integer_sequence<int, 16>{};
  if constexpr (packing) {
    V line;
    if (valid == 16) {
      line = load<V>(matrix_run);
    } else {
      E staged[16] = {};
      std::memcpy(staged, matrix_run, valid * sizeof(E));
      line = load<V>(staged);
    }
    store<streaming>(packed_line, permute<true>(line, positions));
  } else {
    const V line = permute<false>(load<V>(packed_line), positions);
    if (valid == 16) {
      store<streaming>(matrix_run, line);
    } else {
      std::memcpy(matrix_run, &line, valid * sizeof(E));
    }
  }
}

// What one job walks, in elements of E. The matrix side is reached through
// a mutable pointer in both directions; packing never writes through it.
template <class E>
struct Walk {
  E* matrix;
  E* packed;
  std::size_t rows;
  std::size_t columns;
  std::size_t leading;
  std::size_t padded_rows;
  std::size_t padded_columns;

  E* row_major_at(std::size_t row, std::size_t column) const {
    return matrix + row * leading + column;
  }
  E* column_major_at(std::size_t row, std::size_t column) const {
    return matrix + column * leading + row;
  }
};

constexpr std::size_t left_of(std::size_t end, std::size_t start, std::size_t most) {
  return start >= end ? 0 : (end - start < most ? end - start : most);
}

// A matrix of `a` lines, each contributing `valid` elements from its start,
// against `b` packed lines of `a` elements: packed[j][i] = matrix[i][j].
// Cut into square tiles of the widest width E allows.
template <class E, std::size_t a, std::size_t b, bool packing, bool streaming>
[[gnu::always_inline]] inline void transpose_unit(E* const* matrix_lines, std::size_t valid,
                                                  E* const* packed_lines) {
  constexpr std::size_t n = a < b ? (a < tile_lines<E> ? a : tile_lines<E>)
                                  : (b < tile_lines<E> ? b : tile_lines<E>);
  for (std::size_t across = 0; across < a; across += n) {
    for (std::size_t down = 0; down < b; down += n) {
      E* matrix_tile[n];
      E* packed_tile[n];
      for (std::size_t i = 0; i < n; ++i) {
        E* const line = matrix_lines[across + i];
        matrix_tile[i] = line == nullptr ? nullptr : line + down;
        E* const packed = packed_lines[down + i];
        packed_tile[i] = packed == nullptr ? nullptr : packed + across;
      }
      const std::size_t run = left_of(valid, down, n);
      if constexpr (packing) {
        transpose_tile<E, n, streaming>(matrix_tile, run, packed_tile, n);
      } else {
        transpose_tile<E, n, streaming>(packed_tile, n, matrix_tile, run);
      }
    }
  }
}

// A layouts: panels `m` columns wide, row after row.
template <class E, std::size_t m, bool packing, bool streaming>
void walk_a_row_major(const Walk<E>& walk) {
  const std::size_t panels = walk.padded_columns / m;
  constexpr std::size_t tile_rows = 16;
  for (std::size_t first = 0; first < walk.rows; first += tile_rows) {
    const std::size_t last = first + left_of(walk.rows, first, tile_rows);
    for (std::size_t panel = 0; panel < panels; ++panel) {
      const std::size_t valid = left_of(walk.columns, panel * m, m);
      E* const packed = walk.packed + panel * walk.rows * m;
      for (std::size_t row = first; row < last; ++row) {
        copy_line<E, m, packing, streaming>(walk.row_major_at(row, panel * m), valid,
                                            packed + row * m);
      }
    }
  }
}

template <class E, std::size_t m, bool packing, bool streaming>
void walk_a_column_major(const Walk<E>& walk) {
  const std::size_t panels = walk.padded_columns / m;
  for (std::size_t panel = 0; panel < panels; ++panel) {
    E* const packed = walk.packed + panel * walk.rows * m;
    for (std::size_t first = 0; first < walk.rows; first += m) {
      E* matrix_lines[m];
      E* packed_lines[m];
      for (std::size_t i = 0; i < m; ++i) {
        const std::size_t column = panel * m + i;
        matrix_lines[i] = column < walk.columns ? walk.column_major_at(first, column) : nullptr;
        packed_lines[i] = first + i < walk.rows ? packed + (first + i) * m : nullptr;
      }
      transpose_unit<E, m, m, packing, streaming>(matrix_lines, left_of(walk.rows, first, m),
                                                  packed_lines);
    }
  }
}

// B layouts: blocks of `h` rows x 16 columns, each column a load channel of
// h consecutive rows, the blocks down a 16-column strip first.
template <class E, std::size_t h, bool packing, bool streaming>
void walk_b_row_major(const Walk<E>& walk) {
  const std::size_t groups = walk.padded_rows / h;
  const std::size_t strips = walk.padded_columns / 16;
  for (std::size_t group = 0; group < groups; ++group) {
    for (std::size_t strip = 0; strip < strips; ++strip) {
      E* const block = walk.packed + (strip * groups + group) * 16 * h;
      E* matrix_lines[h];
      E* packed_lines[16];
      for (std::size_t i = 0; i < h; ++i) {
        const std::size_t row = group * h + i;
        matrix_lines[i] = row < walk.rows ? walk.row_major_at(row, strip * 16) : nullptr;
      }
      for (std::size_t column = 0; column < 16; ++column) {
        packed_lines[column] = block + static_cast<std::size_t>(placed_at(column)) * h;
      }
      transpose_unit<E, h, 16, packing, streaming>(matrix_lines,
                                                   left_of(walk.columns, strip * 16, 16),
                                                   packed_lines);
    }
  }
}

template <class E, std::size_t h, bool packing, bool streaming>
void walk_b_column_major(const Walk<E>& walk) {
  const std::size_t groups = walk.padded_rows / h;
  const std::size_t strips = walk.padded_columns / 16;
  for (std::size_t strip = 0; strip < strips; ++strip) {
    for (std::size_t group = 0; group < groups; ++group) {
      E* const block = walk.packed + (strip * groups + group) * 16 * h;
      const std::size_t valid = left_of(walk.rows, group * h, h);
      for (std::size_t channel = 0; channel < 16; ++channel) {
        const std::size_t column = strip * 16 + permuted_column(static_cast<std::uint16_t>(channel));
        E* const run = column < walk.columns ? walk.column_major_at(group * h, column) : nullptr;
        copy_line<E, h, packing, streaming>(run, valid, block + channel * h);
      }
    }
  }
}

// C layouts: panels 16 columns wide, row after row, columns permuted.
template <class E, bool packing, bool streaming>
void walk_c_row_major(const Walk<E>& walk) {
  const std::size_t panels = walk.padded_columns / 16;
  constexpr std::size_t tile_rows = 16;
  for (std::size_t first = 0; first < walk.rows; first += tile_rows) {
    const std::size_t last = first + left_of(walk.rows, first, tile_rows);
    for (std::size_t panel = 0; panel < panels; ++panel) {
      const std::size_t valid = left_of(walk.columns, panel * 16, 16);
      E* const packed = walk.packed + panel * walk.rows * 16;
      for (std::size_t row = first; row < last; ++row) {
        permute_line<E, packing, streaming>(walk.row_major_at(row, panel * 16), valid,
                                            packed + row * 16);
      }
    }
  }
}

template <class E, bool packing, bool streaming>
void walk_c_column_major(const Walk<E>& walk) {
  const std::size_t panels = walk.padded_columns / 16;
  for (std::size_t panel = 0; panel < panels; ++panel) {
    E* const packed = walk.packed + panel * walk.rows * 16;
    for (std::size_t first = 0; first < walk.rows; first += 16) {
      E* matrix_lines[16];
      E* packed_lines[16];
      for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t column =
            panel * 16 + permuted_column(static_cast<std::uint16_t>(i));
        matrix_lines[i] = column < walk.columns ? walk.column_major_at(first, column) : nullptr;
        packed_lines[i] = first + i < walk.rows ? packed + (first + i) * 16 : nullptr;
      }
      transpose_unit<E, 16, 16, packing, streaming>(matrix_lines, left_of(walk.rows, first, 16),
                                                    packed_lines);
    }
  }
}

template <class E, bool packing, bool streaming>
void walk_layout(const PackJob& job, const Walk<E>& walk) {
  const bool row_major = job.matrix.order == MatrixOrder::RowMajor;
  const LayoutFacts& facts = job.facts;
  if (facts.matrix == Operand::A) {
    if (facts.micro == 8) {
      row_major ? walk_a_row_major<E, 8, packing, streaming>(walk)
                : walk_a_column_major<E, 8, packing, streaming>(walk);
    } else {
      row_major ? walk_a_row_major<E, 16, packing, streaming>(walk)
                : walk_a_column_major<E, 16, packing, streaming>(walk);
    }
  } else if (facts.matrix == Operand::B) {
    if (facts.micro == 8) {
      row_major ? walk_b_row_major<E, 8, packing, streaming>(walk)
                : walk_b_column_major<E, 8, packing, streaming>(walk);
    } else {
      row_major ? walk_b_row_major<E, 16, packing, streaming>(walk)
                : walk_b_column_major<E, 16, packing, streaming>(walk);
    }
  } else {
    row_major ? walk_c_row_major<E, packing, streaming>(walk)
              : walk_c_column_major<E, packing, streaming>(walk);
  }
}

template <class E, bool packing>
void run_typed(const PackJob& job) {
  E* const matrix = static_cast<E*>(const_cast<void*>(packing ? job.from : job.to));
  E* const packed = static_cast<E*>(const_cast<void*>(packing ? job.to : job.from));
  const std::size_t rows = job.matrix.rows;
  const std::size_t columns = job.matrix.columns;
  const std::size_t block_rows = job.facts.panels() ? 1 : job.facts.block_rows;
  const std::size_t block_columns = job.facts.block_columns;
  const Walk<E> walk{matrix,
                     packed,
                     rows,
                     columns,
                     job.matrix.leading_dimension,
                     (rows + block_rows - 1) / block_rows * block_rows,
                     (columns + block_columns - 1) / block_columns * block_columns};
  if (job.streaming) {
    walk_layout<E, packing, true>(job, walk);
    _mm_sfence();
  } else {
    walk_layout<E, packing, false>(job, walk);
  }
}

template <bool packing>
void run(const PackJob& job) {
  switch (job.element_size) {
    case 1: run_typed<std::uint8_t, packing>(job); break;
    case 2: run_typed<std::uint16_t, packing>(job); break;
    case 4: run_typed<std::uint32_t, packing>(job); break;
    default: run_typed<std::uint64_t, packing>(job); break;
  }
}

}  // namespace
}  // namespace blocked_data::kernels
