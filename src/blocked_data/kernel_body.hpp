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

#include <bit>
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

// The widest vector this source is built for, in 16-byte lanes.
#if defined(__AVX512F__)
inline constexpr std::size_t widest_lanes = 4;
#elif defined(__AVX2__)
inline constexpr std::size_t widest_lanes = 2;
#else
inline constexpr std::size_t widest_lanes = 1;
#endif

// The elements of E in one 16-byte lane.
template <class E>
inline constexpr std::size_t lane_elements = 16 / sizeof(E);

// The widest square tile transposed in registers: as many lines as the
// widest vector holds elements, at most 8 of more than a lane, so that no
// more than 8 lines of the matrix are in use at once. Lines a row's or a
// column's stride apart, often a multiple of 4 KiB, share one set of the
// first-level cache, and more of them than it has ways evict each other
// before they are used up.
template <class E>
inline constexpr std::size_t tile_lines =
    lane_elements<E> * widest_lanes < 8 ? lane_elements<E> * widest_lanes
                                        : (lane_elements<E> > 8 ? lane_elements<E> : 8);

// Stores that bypass the caches, on the widest aligned unit the
// instruction set has; an unaligned line is stored normally.
template <class Unit>
[[gnu::always_inline]] inline void stream_unit(void* to, const void* from) {
  Unit unit;
  std::memcpy(&unit, from, sizeof unit);
  if constexpr (sizeof(Unit) == 64) {
#if defined(__AVX512F__)
    _mm512_stream_si512(static_cast<Unit*>(to), unit);
#endif
  } else if constexpr (sizeof(Unit) == 32) {
#if defined(__AVX__)
    _mm256_stream_si256(static_cast<Unit*>(to), unit);
#endif
  } else {
    _mm_stream_si128(static_cast<Unit*>(to), unit);
  }
}

template <class Unit, std::size_t bytes>
[[gnu::always_inline]] inline bool streamed_by(void* to, const void* data) {
  if constexpr (bytes % sizeof(Unit) != 0) {
    return false;
  } else {
    if (reinterpret_cast<std::uintptr_t>(to) % sizeof(Unit) != 0) return false;
    for (std::size_t offset = 0; offset < bytes; offset += sizeof(Unit)) {
      stream_unit<Unit>(static_cast<char*>(to) + offset,
                        static_cast<const char*>(data) + offset);
    }
    return true;
  }
}

template <std::size_t bytes>
[[gnu::always_inline]] inline void stream_bytes(void* to, const void* data) {
#if defined(__AVX512F__)
  if (streamed_by<__m512i, bytes>(to, data)) return;
#endif
#if defined(__AVX__)
  if (streamed_by<__m256i, bytes>(to, data)) return;
#endif
  if (streamed_by<__m128i, bytes>(to, data)) return;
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

// Lines 0 to count - 1, from the addresses `in(i)` gives.
template <class V, std::size_t count, class In>
[[gnu::always_inline]] inline void load_lines(const In& in, V (&lines)[count]) {
#pragma GCC unroll 16
  for (std::size_t i = 0; i < count; ++i) lines[i] = load<V>(in(i));
}

// Position q of the interleaving, within each lane of `lane` units of
// `unit` elements, of the first (or last) halves of two vectors' lanes, unit
// by unit: a0 b0 a1 b1 ... per lane. With units of one element, one unpack
// instruction on x86.
constexpr int interleaved(std::size_t lane, std::size_t unit, std::size_t total, int position,
                          bool high) {
  const auto units = static_cast<int>(lane);
  const auto size = static_cast<int>(unit);
  const int width = units * size;
  const int start = position / width * width;
  const int at = position % width / size;
  const int from = at / 2 + (high ? units / 2 : 0);
  return start + from * size + position % size + (at % 2) * static_cast<int>(total);
}

template <bool high, std::size_t lane, std::size_t unit = 1, class V, int... position>
[[gnu::always_inline]] inline V interleave(const V& left, const V& right,
                                           std::integer_sequence<int, position...>) {
  return __builtin_shufflevector(
      left, right, interleaved(lane, unit, sizeof...(position), position, high)...);
}

// log2(lane) rounds that interleave line i with line i + lane/2 transpose
// each lane's `lane` x `lane` tile of units of the `lane` lines.
template <std::size_t lane, std::size_t unit = 1, class V, std::size_t count>
[[gnu::always_inline]] inline void transpose_in_lanes(V (&lines)[count]) {
  constexpr auto positions =
      std::make_integer_sequence<int, static_cast<int>(sizeof(V) / sizeof(lines[0][0]))>{};
#pragma GCC unroll 16
  for (std::size_t round = 1; round < lane; round *= 2) {
    V next[lane];
#pragma GCC unroll 16
    for (std::size_t i = 0; i < lane / 2; ++i) {
      next[2 * i] = interleave<false, lane, unit>(lines[i], lines[i + lane / 2], positions);
      next[2 * i + 1] = interleave<true, lane, unit>(lines[i], lines[i + lane / 2], positions);
    }
#pragma GCC unroll 16
    for (std::size_t i = 0; i < lane; ++i) lines[i] = next[i];
  }
}

template <class V, class Half, int... position>
[[gnu::always_inline]] inline V joined(const Half& low, const Half& high,
                                       std::integer_sequence<int, position...>) {
  return __builtin_shufflevector(low, high, position...);
}

// `lanes` 16-byte pieces, one from each address, as one vector: loads and
// inserts from memory, no shuffle.
template <class E, std::size_t lanes>
[[gnu::always_inline]] inline Vector<E, lane_elements<E> * lanes> gathered(const E* const* from) {
  if constexpr (lanes == 1) {
    return load<Vector<E, lane_elements<E>>>(from[0]);
  } else {
    constexpr std::size_t half = lane_elements<E> * lanes / 2;
    return joined<Vector<E, half * 2>>(
        gathered<E, lanes / 2>(from), gathered<E, lanes / 2>(from + lanes / 2),
        std::make_integer_sequence<int, static_cast<int>(half * 2)>{});
  }
}

// An N x N tile: out[j][i] = in[i][j]. With k elements to a lane and
// N = k x L, vector (g, i) holds in lane l the k elements from column g x k
// of line i + l x k; transposing each lane's k x k tile leaves in vector
// (g, j) column g x k + j whole, lines in order. Wider lines than a lane go
// by interleaving whole vectors instead.
// `in(i)` and `out(j)` give the lines' addresses: computed, they cost no
// loads of a table.
template <class E, std::size_t N, bool streaming, class In, class Out>
[[gnu::always_inline]] inline void transpose_square(const In& in, const Out& out) {
  using V = Vector<E, N>;
  constexpr std::size_t k = lane_elements<E>;
  if constexpr (N <= k) {
    V lines[N];
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) lines[i] = load<V>(in(i));
    // The whole vector is one lane.
    transpose_in_lanes<N>(lines);
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) store<streaming>(out(i), lines[i]);
  } else {
    constexpr std::size_t lanes = N / k;
#pragma GCC unroll 16
    for (std::size_t group = 0; group < lanes; ++group) {
      V lines[k];
#pragma GCC unroll 16
      for (std::size_t i = 0; i < k; ++i) {
        const E* from[lanes];
#pragma GCC unroll 16
        for (std::size_t l = 0; l < lanes; ++l) from[l] = in(i + l * k) + group * k;
        lines[i] = gathered<E, lanes>(from);
      }
      transpose_in_lanes<k>(lines);
#pragma GCC unroll 16
      for (std::size_t j = 0; j < k; ++j) store<streaming>(out(group * k + j), lines[j]);
    }
  }
}

// A tile with lines missing (nullptr) or cut short: read through a zeroed
// copy, so that pack writes zero where the matrix has no element, and only
// `out_elements` of each present output line are written.
template <class E, std::size_t N>
void transpose_edge(const E* const* in, std::size_t in_elements, E* const* out,
                    std::size_t out_elements) {
  E staged[N][N] = {};
  E turned[N][N];
  for (std::size_t i = 0; i < N; ++i) {
    if (in[i] != nullptr && in_elements != 0) {
      std::memcpy(staged[i], in[i], in_elements * sizeof(E));
    }
  }
  transpose_square<E, N, false>([&](std::size_t i) -> const E* { return staged[i]; },
                                [&](std::size_t j) { return turned[j]; });
  for (std::size_t i = 0; i < N; ++i) {
    if (out[i] != nullptr && out_elements != 0) {
      std::memcpy(out[i], turned[i], out_elements * sizeof(E));
    }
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

// Where each column of a group is stored, as a table the walks index.
inline constexpr auto placement = [] {
  struct Table {
    std::size_t at[16];
    constexpr std::size_t operator[](std::size_t column) const { return at[column]; }
  } table{};
  for (std::size_t column = 0; column < 16; ++column) {
    table.at[column] = static_cast<std::size_t>(placed_at(column));
  }
  return table;
}();

// Position q of one or more 16-column groups side by side, permuted within
// its group.
constexpr int permuted_position(int position, bool packing) {
  const int group = position / 16 * 16;
  const auto within = static_cast<std::uint16_t>(position % 16);
  return group + (packing ? permuted_column(within) : placed_at(within));
}

template <bool packing, class V, int... position>
[[gnu::always_inline]] inline V permute(const V& line, std::integer_sequence<int, position...>) {
  return __builtin_shufflevector(line, line, permuted_position(position, packing)...);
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
  // The rows a row-major matrix is walked by across all panels: few enough
  // that the lines they read stay in the first-level cache, between panels,
  // though their stride sends them all to one set.
  std::size_t tile_rows;
  // The destination lies past the caches, and the source too.
  bool past_caches;

  E* row_major_at(std::size_t row, std::size_t column) const {
    return matrix + row * leading + column;
  }
  E* column_major_at(std::size_t row, std::size_t column) const {
    return matrix + column * leading + row;
  }
};

// A walk that writes each packed line in two halves, 8 matrix lines at a
// time (see tile_lines), takes both halves of this many strips or 16-row
// tiles before moving on, so that the lines half written are still in the
// first-level cache when their second half comes.
inline constexpr std::size_t near_units = 8;

constexpr std::size_t left_of(std::size_t end, std::size_t start, std::size_t most) {
  return start >= end ? 0 : (end - start < most ? end - start : most);
}

// Past the caches, each row a walk goes down lies in a page of its own, 4 to
// 16 KiB from the next, where the processor's own prefetchers do not follow.
// As each tile of a panel or of a few is reached, the lines it will read
// `fetch_rows` rows further down are asked for into the second-level cache,
// which measured up to twice as fast. A whole tile's lines across its band
// asked for at once measured a fifth slower than so, and into the
// first-level cache they evict the lines in use, which their stride sends
// to the same sets.
inline constexpr std::size_t fetch_rows = 32;

[[gnu::always_inline]] inline void fetch_lines(const void* from, std::size_t bytes) {
  for (std::size_t offset = 0; offset < bytes; offset += 64) {
    __builtin_prefetch(static_cast<const char*>(from) + offset, 0, 2);
  }
}

// What a walk of panels `m` wide reads for rows `first` to `first + rows`
// of panels `panel` to `panel + count`, `fetch_rows` rows on: the rows'
// runs when packing, the panels' runs when unpacking.
template <class E, std::size_t m, bool packing>
[[gnu::always_inline]] inline void fetch_panels_ahead(const Walk<E>& walk, std::size_t panel,
                                                     std::size_t count, std::size_t first,
                                                     std::size_t rows) {
  const std::size_t ahead = first + fetch_rows;
  if (!walk.past_caches || ahead + rows > walk.rows) return;
  if constexpr (packing) {
    for (std::size_t row = ahead; row < ahead + rows; ++row) {
      fetch_lines(walk.row_major_at(row, panel * m), count * m * sizeof(E));
    }
  } else {
    for (std::size_t part = panel; part < panel + count; ++part) {
      fetch_lines(walk.packed + (part * walk.rows + ahead) * m, rows * m * sizeof(E));
    }
  }
}

// A matrix of `a` lines, each contributing `valid` elements from its start,
// against `b` packed lines of `a` elements: packed[j][i] = matrix[i][j].
// `matrix(i)` and `packed(j)` give the lines. Cut into square tiles of the
// widest width E allows. Whole: every line is there and `valid` is b.
template <class E, std::size_t a, std::size_t b>
inline constexpr std::size_t unit_tile = a < b ? (a < tile_lines<E> ? a : tile_lines<E>)
                                               : (b < tile_lines<E> ? b : tile_lines<E>);

// Lane `lane` of a wide vector, as a vector of its own.
template <std::size_t lane, class Lane, class V, int... position>
[[gnu::always_inline]] inline Lane lane_of(const V& line,
                                           std::integer_sequence<int, position...>) {
  return __builtin_shufflevector(
      line, line, static_cast<int>(lane * sizeof...(position)) + position...);
}

// `lanes` tiles of k x k elements side by side, k to a lane, at the cost of
// one: wide line i holds line i of every tile, tile l in lane l, and narrow
// line l x k + j is column j of tile l. Packing reads the wide lines whole
// and stores the narrow ones lane by lane; unpacking gathers the narrow ones
// into lanes and stores the wide lines whole.
template <class E, std::size_t lanes, bool packing, bool streaming, class Wide, class Narrow>
[[gnu::always_inline]] inline void transpose_tiles(const Wide& wide, const Narrow& narrow) {
  constexpr std::size_t k = lane_elements<E>;
  using V = Vector<E, k * lanes>;
  using Lane = Vector<E, k>;
  V lines[k];
  if constexpr (packing) {
    load_lines(wide, lines);
    transpose_in_lanes<k>(lines);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < k; ++j) {
      [&]<std::size_t... lane>(std::index_sequence<lane...>) {
        (store<streaming>(narrow(lane * k + j),
                          lane_of<lane, Lane>(lines[j],
                                              std::make_integer_sequence<int, static_cast<int>(k)>{})),
         ...);
      }(std::make_index_sequence<lanes>{});
    }
  } else {
#pragma GCC unroll 16
    for (std::size_t j = 0; j < k; ++j) {
      const E* from[lanes];
#pragma GCC unroll 4
      for (std::size_t lane = 0; lane < lanes; ++lane) from[lane] = narrow(lane * k + j);
      lines[j] = gathered<E, lanes>(from);
    }
    transpose_in_lanes<k>(lines);
#pragma GCC unroll 16
    for (std::size_t i = 0; i < k; ++i) store<streaming>(wide(i), lines[i]);
  }
}

// How many tiles of `n` lines one wide vector takes down `b` elements: a
// tile as wide as a lane leaves the rest of the vector to its neighbours.
template <class E, std::size_t n, std::size_t b>
inline constexpr std::size_t tiles_at_once =
    n != lane_elements<E> ? 1
    : (b / n) % widest_lanes == 0 ? widest_lanes
    : (b / n) % 2 == 0 && widest_lanes >= 2 ? 2
                                            : 1;

template <class E, std::size_t a, std::size_t b, bool packing, bool streaming, class Matrix,
          class Packed>
[[gnu::always_inline]] inline void transpose_whole(const Matrix& matrix, const Packed& packed) {
  constexpr std::size_t n = unit_tile<E, a, b>;
  constexpr std::size_t lanes = tiles_at_once<E, n, b>;
  if constexpr (lanes > 1) {
#pragma GCC unroll 16
    for (std::size_t across = 0; across < a; across += n) {
#pragma GCC unroll 16
      for (std::size_t down = 0; down < b; down += n * lanes) {
        transpose_tiles<E, lanes, packing, streaming>(
            [&](std::size_t i) { return matrix(across + i) + down; },
            [&](std::size_t j) { return packed(down + j) + across; });
      }
    }
    return;
  }
#pragma GCC unroll 16
  for (std::size_t across = 0; across < a; across += n) {
#pragma GCC unroll 16
    for (std::size_t down = 0; down < b; down += n) {
      const auto matrix_tile = [&](std::size_t i) { return matrix(across + i) + down; };
      const auto packed_tile = [&](std::size_t j) { return packed(down + j) + across; };
      if constexpr (packing) {
        transpose_square<E, n, streaming>(matrix_tile, packed_tile);
      } else {
        transpose_square<E, n, streaming>(packed_tile, matrix_tile);
      }
    }
  }
}

// The same at the matrix's edges: a line that is missing is nullptr.
template <class E, std::size_t a, std::size_t b, bool packing, class Matrix, class Packed>
void transpose_cut(const Matrix& matrix, std::size_t valid, const Packed& packed) {
  constexpr std::size_t n = unit_tile<E, a, b>;
  for (std::size_t across = 0; across < a; across += n) {
    for (std::size_t down = 0; down < b; down += n) {
      E* matrix_tile[n];
      E* packed_tile[n];
      for (std::size_t i = 0; i < n; ++i) {
        E* const line = matrix(across + i);
        matrix_tile[i] = line == nullptr ? nullptr : line + down;
        E* const packed_line = packed(down + i);
        packed_tile[i] = packed_line == nullptr ? nullptr : packed_line + across;
      }
      const std::size_t run = left_of(valid, down, n);
      if constexpr (packing) {
        transpose_edge<E, n>(matrix_tile, run, packed_tile, n);
      } else {
        transpose_edge<E, n>(packed_tile, n, matrix_tile, run);
      }
    }
  }
}

// A layouts: panels `m` columns wide, row after row. A row is read a
// 64-byte line at a time, into as many panels as the line holds.
template <class E, std::size_t m, bool packing, bool streaming>
void walk_a_row_major(const Walk<E>& walk) {
  using V = Vector<E, m>;
  constexpr std::size_t together = m * sizeof(E) < 64 ? 64 / (m * sizeof(E)) : 1;
  const std::size_t panels = walk.padded_columns / m;
  const std::size_t whole_panels = walk.columns / m / together * together;
  const std::size_t panel_elements = walk.rows * m;
  constexpr std::size_t tile_rows_most = 8;
  // Bands of panels down all rows, so that the pages in use at once stay
  // within the first-level translation buffer.
  constexpr std::size_t band_panels = 16;
  for (std::size_t band = 0; band < whole_panels; band += band_panels) {
    const std::size_t band_end = band + left_of(whole_panels, band, band_panels);
    // Panel rows narrower than a line go by tiles of eight rows, so that
    // each panel is written by whole lines, past the caches too.
    const std::size_t tile = together > 1 ? tile_rows_most : walk.tile_rows;
    for (std::size_t first = 0; first < walk.rows; first += tile) {
      const std::size_t rows = left_of(walk.rows, first, tile);
      for (std::size_t panel = band; panel < band_end; panel += together) {
        fetch_panels_ahead<E, m, packing>(walk, panel, together, first, rows);
        E* const matrix_run = walk.row_major_at(first, panel * m);
        E* const packed_line = walk.packed + panel * panel_elements + first * m;
        if (sizeof(V) == 8 && rows == tile_rows_most) {
          // Units of 8 bytes: eight rows by eight panels is an 8 x 8
          // transpose of 64-bit elements.
          using Unit = std::uint64_t;
          const auto row_units = [&](std::size_t i) {
            return reinterpret_cast<Unit*>(matrix_run + i * walk.leading);
          };
          const auto panel_units = [&](std::size_t j) {
            return reinterpret_cast<Unit*>(packed_line + j * panel_elements);
          };
          if constexpr (packing) {
            transpose_square<Unit, 8, streaming>(row_units, panel_units);
          } else {
            transpose_square<Unit, 8, streaming>(panel_units, row_units);
          }
          continue;
        }
        if constexpr (!packing && m == 16 && together > 1 && widest_lanes == 4) {
          // Unpacking writes matrix rows, whole lines already: each row's
          // line is gathered from its panels' pieces, 16 bytes at a time,
          // and stored at once. Panels 8 wide measured slower so.
          for (std::size_t row = 0; row < rows; ++row) {
            const E* pieces[4];
#pragma GCC unroll 4
            for (std::size_t lane = 0; lane < 4; ++lane) {
              const std::size_t element = lane * lane_elements<E>;
              pieces[lane] = packed_line + element / m * panel_elements + row * m + element % m;
            }
            store<streaming>(matrix_run + row * walk.leading, gathered<E, 4>(pieces));
          }
          continue;
        }
        if (together > 1 && rows == tile_rows_most) {
          // The tile's part of each panel gathered in the first-level cache
          // first, so that each panel is written by whole lines.
          E staged[together][tile_rows_most * m];
          for (std::size_t row = 0; row < tile_rows_most; ++row) {
#pragma GCC unroll 8
            for (std::size_t part = 0; part < together; ++part) {
              if constexpr (packing) {
                std::memcpy(staged[part] + row * m, matrix_run + row * walk.leading + part * m,
                            sizeof(V));
              } else {
                std::memcpy(staged[part] + row * m, packed_line + part * panel_elements + row * m,
                            sizeof(V));
              }
            }
          }
          for (std::size_t part = 0; part < together; ++part) {
            for (std::size_t row = 0; row < tile_rows_most; ++row) {
              if constexpr (packing) {
                store<streaming>(packed_line + part * panel_elements + row * m,
                                 load<V>(staged[part] + row * m));
              } else {
                store<streaming>(matrix_run + row * walk.leading + part * m,
                                 load<V>(staged[part] + row * m));
              }
            }
          }
          continue;
        }
        for (std::size_t row = 0; row < rows; ++row) {
#pragma GCC unroll 8
          for (std::size_t part = 0; part < together; ++part) {
            if constexpr (packing) {
              store<streaming>(packed_line + part * panel_elements + row * m,
                               load<V>(matrix_run + row * walk.leading + part * m));
            } else {
              store<streaming>(matrix_run + row * walk.leading + part * m,
                               load<V>(packed_line + part * panel_elements + row * m));
            }
          }
        }
      }
    }
  }
  for (std::size_t first = 0; first < walk.rows; first += walk.tile_rows) {
    const std::size_t rows = left_of(walk.rows, first, walk.tile_rows);
    for (std::size_t panel = whole_panels; panel < panels; ++panel) {
      const std::size_t valid = left_of(walk.columns, panel * m, m);
      for (std::size_t row = first; row < first + rows; ++row) {
        copy_line<E, m, packing, streaming>(walk.row_major_at(row, panel * m), valid,
                                            walk.packed + panel * panel_elements + row * m);
      }
    }
  }
}

// Row-major A and C layouts: panels `m` columns wide, row after row, a C
// panel's columns permuted. A panel row narrower than a 64-byte line is one
// unit of the line, and `together` rows by `together` panels are a square
// of units: transposed in registers, each row's line is read whole and each
// panel gets a whole line, its `together` rows. Rows are taken a tile at a
// time across all panels.
template <class E, std::size_t m, bool permuted, bool packing, bool streaming>
void walk_panels_row_major(const Walk<E>& walk) {
  constexpr std::size_t width = m * sizeof(E);
  constexpr std::size_t together = width < 64 ? 64 / width : 1;
  using Line = Vector<E, m * together>;
  using Units = Vector<std::uint64_t, 8>;
  constexpr auto positions = std::make_integer_sequence<int, static_cast<int>(m * together)>{};
  const auto permuted_line = [&](const Line& line, auto into_panels) {
    if constexpr (permuted) {
      return permute<decltype(into_panels)::value>(line, positions);
    } else {
      return line;
    }
  };
  const std::size_t panels = walk.padded_columns / m;
  const std::size_t whole_panels = walk.columns / m / together * together;
  const std::size_t whole_rows = walk.rows / together * together;
  const std::size_t panel_elements = walk.rows * m;
  // As measured: packing gives each panel eight whole lines at a visit, so
  // that its writes come in runs rather than a line at a time across every
  // panel; unpacking writes few rows at once, 16 of one-byte elements and 8
  // of wider ones. Bands of fewer panels, to keep the pages in use within
  // the first-level translation buffer, measured slower.
  constexpr std::size_t tile_rows =
      packing ? 512 / width : (sizeof(E) == 1 ? std::size_t{16} : std::size_t{8});
  static_assert(tile_rows % together == 0);
  for (std::size_t first = 0; first < whole_rows; first += tile_rows) {
    const std::size_t last = first + left_of(whole_rows, first, tile_rows);
    for (std::size_t panel = 0; panel < whole_panels; panel += together) {
      E* const packed = walk.packed + panel * panel_elements;
      for (std::size_t row = first; row < last; row += together) {
        E* const run = walk.row_major_at(row, panel * m);
        const auto row_line = [&](std::size_t i) { return run + i * walk.leading; };
        const auto panel_line = [&](std::size_t j) {
          return packed + j * panel_elements + row * m;
        };
        if constexpr (together == 1) {
          if constexpr (packing) {
            store<streaming>(panel_line(0),
                             permuted_line(load<Line>(row_line(0)), std::true_type{}));
          } else {
            store<streaming>(row_line(0),
                             permuted_line(load<Line>(panel_line(0)), std::false_type{}));
          }
        } else {
          Units lines[together];
#pragma GCC unroll 8
          for (std::size_t i = 0; i < together; ++i) {
            if constexpr (packing) {
              const Line line = permuted_line(load<Line>(row_line(i)), std::true_type{});
              lines[i] = load<Units>(&line);
            } else {
              lines[i] = load<Units>(panel_line(i));
            }
          }
          // The whole line is one lane of `together` units.
          transpose_in_lanes<together, 8 / together>(lines);
#pragma GCC unroll 8
          for (std::size_t j = 0; j < together; ++j) {
            if constexpr (packing) {
              store<streaming>(panel_line(j), lines[j]);
            } else {
              store<streaming>(row_line(j),
                               permuted_line(load<Line>(&lines[j]), std::false_type{}));
            }
          }
        }
      }
    }
  }
  // The edges, a row of a panel at a time: the rows past the last whole
  // square, then the panels past the last whole line.
  const auto one_row = [&](std::size_t row, std::size_t panel) {
    const std::size_t valid = left_of(walk.columns, panel * m, m);
    E* const packed_line = walk.packed + panel * panel_elements + row * m;
    if constexpr (permuted) {
      permute_line<E, packing, streaming>(walk.row_major_at(row, panel * m), valid, packed_line);
    } else {
      copy_line<E, m, packing, streaming>(walk.row_major_at(row, panel * m), valid, packed_line);
    }
  };
  for (std::size_t row = whole_rows; row < walk.rows; ++row) {
    for (std::size_t panel = 0; panel < whole_panels; ++panel) one_row(row, panel);
  }
  for (std::size_t row = 0; row < walk.rows; ++row) {
    for (std::size_t panel = whole_panels; panel < panels; ++panel) one_row(row, panel);
  }
}

// Lanes picked from two vectors of four: `pick` < 4 from the first, the
// rest from the second.
template <int... pick, class V, int... position>
[[gnu::always_inline]] inline V lanes_picked(const V& left, const V& right,
                                             std::integer_sequence<int, position...>) {
  constexpr int pieces[] = {pick...};
  constexpr int width = static_cast<int>(sizeof...(position)) / 4;
  return __builtin_shufflevector(left, right,
                                 pieces[position / width] * width + position % width...);
}

// A 4 x 4 transpose of the lanes of four vectors of four lanes: lane t of
// out[l] is lane l of in[t].
template <class V>
[[gnu::always_inline]] inline void transpose_lanes(const V (&in)[4], V (&out)[4]) {
  constexpr auto positions =
      std::make_integer_sequence<int, static_cast<int>(sizeof(V) / sizeof(in[0][0]))>{};
  const V low01 = lanes_picked<0, 4, 1, 5>(in[0], in[1], positions);
  const V high01 = lanes_picked<2, 6, 3, 7>(in[0], in[1], positions);
  const V low23 = lanes_picked<0, 4, 1, 5>(in[2], in[3], positions);
  const V high23 = lanes_picked<2, 6, 3, 7>(in[2], in[3], positions);
  out[0] = lanes_picked<0, 1, 4, 5>(low01, low23, positions);
  out[1] = lanes_picked<2, 3, 6, 7>(low01, low23, positions);
  out[2] = lanes_picked<0, 1, 4, 5>(high01, high23, positions);
  out[3] = lanes_picked<2, 3, 6, 7>(high01, high23, positions);
}

// Sixteen rows of one-byte elements across four strips, the four whole
// blocks 16 high they fill, each written by whole 64-byte lines: after the
// in-lane transpose vector j holds column j of every strip, one to a lane,
// and a transpose of lanes brings together the four columns each line of a
// block holds.
template <class E, bool streaming, class Rows, class Blocks>
[[gnu::always_inline]] inline void pack_blocks_by_lines(const Rows& row, const Blocks& block) {
  using V = Vector<E, 64>;
  V lines[16];
  load_lines(row, lines);
  transpose_in_lanes<16>(lines);
#pragma GCC unroll 4
  for (std::size_t q = 0; q < 4; ++q) {
    V columns[4];
#pragma GCC unroll 4
    for (std::size_t r = 0; r < 4; ++r) {
      columns[r] = lines[permuted_column(static_cast<std::uint16_t>(4 * q + r))];
    }
    V strips[4];
    transpose_lanes(columns, strips);
#pragma GCC unroll 4
    for (std::size_t l = 0; l < 4; ++l) store<streaming>(block(l) + q * 64, strips[l]);
  }
}

// Eight rows of one-byte elements across four strips, the four whole
// blocks 8 high they fill, each written by whole 64-byte lines: three
// rounds of interleaving, of bytes, pairs and quadruples, leave in each
// lane two adjacent columns of its strip, the pair a block stores
// together; a transpose of lanes then brings together the four pairs each
// line of a block holds. Only worth it past the caches: within them, the
// eight-byte tiles measured faster.
template <class E, bool streaming, class Rows, class Blocks>
[[gnu::always_inline]] inline void pack_short_blocks_by_lines(const Rows& row,
                                                              const Blocks& block) {
  using Bytes = Vector<std::uint8_t, 64>;
  using Pairs = Vector<std::uint16_t, 32>;
  using Quads = Vector<std::uint32_t, 16>;
  Bytes rows[8];
  load_lines(row, rows);
  // Columns 8h to 8h + 7 of rows 2p and 2p + 1 in twos[2p + h].
  Pairs twos[8];
#pragma GCC unroll 4
  for (std::size_t p = 0; p < 4; ++p) {
    constexpr auto positions = std::make_integer_sequence<int, 64>{};
    twos[2 * p] = std::bit_cast<Pairs>(interleave<false, 16>(rows[2 * p], rows[2 * p + 1], positions));
    twos[2 * p + 1] = std::bit_cast<Pairs>(interleave<true, 16>(rows[2 * p], rows[2 * p + 1], positions));
  }
  // Columns 8h + 4s to 8h + 4s + 3 of rows 4t to 4t + 3 in fours[h][t][s].
  Quads fours[2][2][2];
  constexpr auto pair_positions = std::make_integer_sequence<int, 32>{};
#pragma GCC unroll 2
  for (std::size_t h = 0; h < 2; ++h) {
#pragma GCC unroll 2
    for (std::size_t t = 0; t < 2; ++t) {
      const Pairs& upper = twos[4 * t + h];
      const Pairs& lower = twos[4 * t + 2 + h];
      fours[h][t][0] = std::bit_cast<Quads>(interleave<false, 8>(upper, lower, pair_positions));
      fours[h][t][1] = std::bit_cast<Quads>(interleave<true, 8>(upper, lower, pair_positions));
    }
  }
  // Logical pair 4h + 2s + u, columns 8h + 4s + 2u and the next, all eight
  // rows, at the pair position a block stores it in.
  Quads pairs[8];
  constexpr auto quad_positions = std::make_integer_sequence<int, 16>{};
#pragma GCC unroll 2
  for (std::size_t h = 0; h < 2; ++h) {
#pragma GCC unroll 2
    for (std::size_t s = 0; s < 2; ++s) {
#pragma GCC unroll 2
      for (std::size_t u = 0; u < 2; ++u) {
        const std::size_t logical = 4 * h + 2 * s + u;
        const Quads joined = u == 0 ? interleave<false, 4>(fours[h][0][s], fours[h][1][s], quad_positions)
                                    : interleave<true, 4>(fours[h][0][s], fours[h][1][s], quad_positions);
        pairs[2 * (logical % 4) + logical / 4] = joined;
      }
    }
  }
#pragma GCC unroll 2
  for (std::size_t q = 0; q < 2; ++q) {
    const Quads line_pairs[4] = {pairs[4 * q], pairs[4 * q + 1], pairs[4 * q + 2], pairs[4 * q + 3]};
    Quads strips[4];
    transpose_lanes(line_pairs, strips);
#pragma GCC unroll 4
    for (std::size_t l = 0; l < 4; ++l) store<streaming>(block(l) + q * 64, strips[l]);
  }
}

// `rounds` rounds of interleaving the bytes of line i with those of line
// i + 4, within 16-byte lanes. Each moves the top bit of a byte's place in
// its lane into its line's number, that number's top bit into the bottom of
// the place, and the other bits of both up by one.
template <std::size_t rounds>
[[gnu::always_inline]] inline void interleave_bytes(Vector<std::uint8_t, 64> (&lines)[8]) {
  constexpr auto positions = std::make_integer_sequence<int, 64>{};
#pragma GCC unroll 4
  for (std::size_t round = 0; round < rounds; ++round) {
    Vector<std::uint8_t, 64> next[8];
#pragma GCC unroll 4
    for (std::size_t i = 0; i < 4; ++i) {
      next[2 * i] = interleave<false, 16>(lines[i], lines[i + 4], positions);
      next[2 * i + 1] = interleave<true, 16>(lines[i], lines[i + 4], positions);
    }
#pragma GCC unroll 8
    for (std::size_t i = 0; i < 8; ++i) lines[i] = next[i];
  }
}

// Line q of each of four blocks of bytes, their lanes transposed: what the
// packing kernels' last transpose of lanes took apart.
template <class V, class Blocks>
[[gnu::always_inline]] inline void block_lines_turned(const Blocks& block, std::size_t q,
                                                      V (&turned)[4]) {
  V strips[4];
#pragma GCC unroll 4
  for (std::size_t l = 0; l < 4; ++l) strips[l] = load<V>(block(l) + q * 64);
  transpose_lanes(strips, turned);
}

// The inverse: the four blocks' lines, their lanes transposed back into
// one pair of columns per vector, then four rounds of interleaving bytes
// that leave each row's columns in order, a strip to a lane.
template <class E, bool streaming, class Rows, class Blocks>
[[gnu::always_inline]] inline void unpack_short_blocks_by_lines(const Rows& row,
                                                                const Blocks& block) {
  using Bytes = Vector<std::uint8_t, 64>;
  using Quads = Vector<std::uint32_t, 16>;
  Quads pairs[8];
#pragma GCC unroll 2
  for (std::size_t q = 0; q < 2; ++q) {
    Quads line_pairs[4];
    block_lines_turned(block, q, line_pairs);
#pragma GCC unroll 4
    for (std::size_t l = 0; l < 4; ++l) pairs[4 * q + l] = line_pairs[l];
  }
  // Logical pair p, columns 2p and 2p + 1 of rows 0 to 7, in lines[p].
  Bytes lines[8];
#pragma GCC unroll 8
  for (std::size_t logical = 0; logical < 8; ++logical) {
    lines[logical] = load<Bytes>(&pairs[2 * (logical % 4) + logical / 4]);
  }
  interleave_bytes<4>(lines);
#pragma GCC unroll 8
  for (std::size_t i = 0; i < 8; ++i) store<streaming>(row(i), lines[i]);
}

// The inverse of pack_blocks_by_lines: the lanes of each block line
// transposed back into columns, then the in-lane transpose back to rows.
template <class E, bool streaming, class Rows, class Blocks>
[[gnu::always_inline]] inline void unpack_blocks_by_lines(const Rows& row, const Blocks& block) {
  using V = Vector<E, 64>;
  V lines[16];
#pragma GCC unroll 4
  for (std::size_t q = 0; q < 4; ++q) {
    V columns[4];
    block_lines_turned(block, q, columns);
#pragma GCC unroll 4
    for (std::size_t r = 0; r < 4; ++r) {
      lines[permuted_column(static_cast<std::uint16_t>(4 * q + r))] = columns[r];
    }
  }
  transpose_in_lanes<16>(lines);
#pragma GCC unroll 16
  for (std::size_t i = 0; i < 16; ++i) store<streaming>(row(i), lines[i]);
}

// Rows of two-byte elements across the two strips a 64-byte line spans, and
// the two whole blocks they fill, each block line written or read whole.
// After the in-lane transpose of eight rows, vector j holds column j of
// each half strip, one to a lane: a block line of the short blocks, two
// pairs of columns, takes two lanes from each of two such vectors; one of
// the tall blocks, a pair of columns down 16 rows, a lane from each of
// four, the two 8-row halves of both columns.
template <class E, std::size_t h, bool packing, bool streaming, class Rows, class Blocks>
[[gnu::always_inline]] inline void move_pair_blocks_by_lines(const Rows& row, const Blocks& block) {
  using V = Vector<E, 32>;
  constexpr std::size_t halves = h / 8;
  constexpr auto positions = std::make_integer_sequence<int, 32>{};
  V lines[halves][8];
  if constexpr (packing) {
#pragma GCC unroll 2
    for (std::size_t half = 0; half < halves; ++half) {
      load_lines([&](std::size_t i) { return row(8 * half + i); }, lines[half]);
      transpose_in_lanes<8>(lines[half]);
    }
  }
#pragma GCC unroll 4
  for (std::size_t j = 0; j < 8; j += 2) {
    if constexpr (h == 8) {
      // Block line j / 2 holds columns j, j + 1, j + 8 and j + 9.
      E* const at[2] = {block(0) + j * 16, block(1) + j * 16};
      if constexpr (packing) {
        store<streaming>(at[0], lanes_picked<0, 4, 1, 5>(lines[0][j], lines[0][j + 1], positions));
        store<streaming>(at[1], lanes_picked<2, 6, 3, 7>(lines[0][j], lines[0][j + 1], positions));
      } else {
        const V first = load<V>(at[0]);
        const V second = load<V>(at[1]);
        lines[0][j] = lanes_picked<0, 2, 4, 6>(first, second, positions);
        lines[0][j + 1] = lanes_picked<1, 3, 5, 7>(first, second, positions);
      }
    } else {
      // Lane t: columns 8 (t % 2) + j and the next of strip t / 2, block
      // line j + t % 2.
      const auto line_at = [&](std::size_t t) { return block(t / 2) + (j + t % 2) * 32; };
      V pieces[4];
      if constexpr (packing) {
        const V columns[4] = {lines[0][j], lines[1][j], lines[0][j + 1], lines[1][j + 1]};
        transpose_lanes(columns, pieces);
#pragma GCC unroll 4
        for (std::size_t t = 0; t < 4; ++t) store<streaming>(line_at(t), pieces[t]);
      } else {
        V loaded[4];
#pragma GCC unroll 4
        for (std::size_t t = 0; t < 4; ++t) loaded[t] = load<V>(line_at(t));
        transpose_lanes(loaded, pieces);
        lines[0][j] = pieces[0];
        lines[1][j] = pieces[1];
        lines[0][j + 1] = pieces[2];
        lines[1][j + 1] = pieces[3];
      }
    }
  }
  if constexpr (!packing) {
#pragma GCC unroll 2
    for (std::size_t half = 0; half < halves; ++half) {
      transpose_in_lanes<8>(lines[half]);
#pragma GCC unroll 8
      for (std::size_t i = 0; i < 8; ++i) store<streaming>(row(8 * half + i), lines[half][i]);
    }
  }
}

// Sixteen whole 64-byte lines of 16 four-byte elements, transposed in
// registers: the 4 x 4 tiles in the lanes, then the lanes. Each line is
// read or written once and whole, so sixteen lines that share a set of the
// first-level cache cannot evict each other half used.
template <class E, bool streaming, class In, class Out>
[[gnu::always_inline]] inline void transpose_sixteen_lines(const In& in, const Out& out) {
  using V = Vector<E, 16>;
  V lines[16];
  load_lines(in, lines);
#pragma GCC unroll 4
  for (std::size_t t = 0; t < 4; ++t) {
    V quad[4] = {lines[4 * t], lines[4 * t + 1], lines[4 * t + 2], lines[4 * t + 3]};
    transpose_in_lanes<4>(quad);
#pragma GCC unroll 4
    for (std::size_t j = 0; j < 4; ++j) lines[4 * t + j] = quad[j];
  }
#pragma GCC unroll 4
  for (std::size_t j = 0; j < 4; ++j) {
    const V tiles[4] = {lines[j], lines[4 + j], lines[8 + j], lines[12 + j]};
    V columns[4];
    transpose_lanes(tiles, columns);
#pragma GCC unroll 4
    for (std::size_t l = 0; l < 4; ++l) store<streaming>(out(4 * l + j), columns[l]);
  }
}

// 64 rows of a column-major A panel of one-byte elements, its 8 or 16
// columns each read or written as one whole line, against the 8 or 16
// lines of the panel those rows fill. The rows of a column, 16 to a lane,
// are transposed in the lanes into the panel's rows, a lane of each line
// holding rows 16 apart; a transpose of lanes brings the rows each panel
// line holds together.
template <std::size_t m, bool packing, bool streaming, class Columns, class Lines>
[[gnu::always_inline]] inline void move_byte_panel_by_lines(const Columns& column,
                                                            const Lines& line) {
  using V = Vector<std::uint8_t, 64>;
  // Panel line k holds rows 64 / m x k on; the lines that one transpose of
  // lanes joins are `stride` apart.
  constexpr std::size_t stride = m / 4;
  V lines[m];
  if constexpr (packing) {
    load_lines(column, lines);
    if constexpr (m == 16) {
      transpose_in_lanes<16>(lines);
    } else {
      interleave_bytes<3>(lines);
    }
  }
#pragma GCC unroll 4
  for (std::size_t g = 0; g < stride; ++g) {
    V quad[4];
    V moved[4];
    if constexpr (packing) {
#pragma GCC unroll 4
      for (std::size_t i = 0; i < 4; ++i) quad[i] = lines[4 * g + i];
      transpose_lanes(quad, moved);
#pragma GCC unroll 4
      for (std::size_t t = 0; t < 4; ++t) store<streaming>(line(stride * t + g), moved[t]);
    } else {
#pragma GCC unroll 4
      for (std::size_t t = 0; t < 4; ++t) quad[t] = load<V>(line(stride * t + g));
      transpose_lanes(quad, moved);
#pragma GCC unroll 4
      for (std::size_t i = 0; i < 4; ++i) lines[4 * g + i] = moved[i];
    }
  }
  if constexpr (!packing) {
    if constexpr (m == 16) {
      transpose_in_lanes<16>(lines);
    } else {
      interleave_bytes<4>(lines);
    }
#pragma GCC unroll 16
    for (std::size_t c = 0; c < m; ++c) store<streaming>(column(c), lines[c]);
  }
}

// A column-major matrix is walked by at most 8 of its columns at a time
// (see tile_lines), down the whole panel, unless each column's line is
// read whole.
template <class E, std::size_t m, bool packing, bool streaming>
void walk_a_column_major(const Walk<E>& walk) {
  const std::size_t panels = walk.padded_columns / m;
  constexpr std::size_t part = m < 8 ? m : 8;
  for (std::size_t panel = 0; panel < panels; ++panel) {
    std::size_t done = 0;
    if constexpr (sizeof(E) == 1 && widest_lanes == 4) {
      // Whole panels of bytes go by 64 rows, a line of each column.
      if ((panel + 1) * m <= walk.columns) {
        for (; done + 64 <= walk.rows; done += 64) {
          E* const start = walk.column_major_at(done, panel * m);
          E* const packed = walk.packed + (panel * walk.rows + done) * m;
          move_byte_panel_by_lines<m, packing, streaming>(
              [&](std::size_t c) { return start + c * walk.leading; },
              [&](std::size_t k) { return packed + k * 64; });
        }
      }
    }
    for (std::size_t near = done; near < walk.rows; near += near_units * 16) {
      const std::size_t near_end = near + left_of(walk.rows, near, near_units * 16);
      for (std::size_t across = 0; across < m; across += part) {
        E* const packed = walk.packed + panel * walk.rows * m + across;
        const std::size_t columns = left_of(walk.columns, panel * m + across, part);
        for (std::size_t first = near; first < near_end; first += 16) {
          const std::size_t rows = left_of(walk.rows, first, 16);
          E* const start = walk.column_major_at(first, panel * m + across);
          if (rows == 16 && columns == part) {
            transpose_whole<E, part, 16, packing, streaming>(
                [&](std::size_t i) { return start + i * walk.leading; },
                [&](std::size_t j) { return packed + (first + j) * m; });
          } else {
            transpose_cut<E, part, 16, packing>(
                [&](std::size_t i) { return i < columns ? start + i * walk.leading : nullptr; },
                rows, [&](std::size_t j) { return j < rows ? packed + (first + j) * m : nullptr; });
          }
        }
      }
    }
  }
}

// Rows `down` to `down + down_rows` of group `group` of a B layout, across
// strips `span` to `span_end`, as many as one 64-byte line of a row spans.
template <class E, std::size_t h, std::size_t down_rows, bool packing, bool streaming>
[[gnu::always_inline]] inline void walk_b_span(const Walk<E>& walk, std::size_t group,
                                              std::size_t down, std::size_t span,
                                              std::size_t span_end) {
  constexpr std::size_t together = 16 * sizeof(E) < 64 ? 64 / (16 * sizeof(E)) : 1;
  // Whole lines of the blocks, but for the two walks past the caches for
  // which the lane tiles measured faster: unpacking AmpB16x16 of bytes and
  // packing AmpB8x16 of two-byte elements.
  constexpr bool by_lines =
      sizeof(E) <= 2 && widest_lanes == 4 && down_rows == h &&
      !(streaming && (sizeof(E) == 1 ? h == 16 && !packing : h == 8 && packing));
  // Unpacking four-byte elements into the caches, each row's line is written
  // whole: four rows at a time against a lane of each of their 16 channels,
  // which measured faster than 8 x 8 tiles writing half lines, and faster
  // than packing so.
  constexpr bool row_lines = sizeof(E) == 4 && widest_lanes == 4 && !streaming && !packing;
  const std::size_t groups = walk.padded_rows / h;
  const auto block_of = [&](std::size_t strip) {
    return walk.packed + (strip * groups + group) * 16 * h + down;
  };
  const std::size_t rows = left_of(walk.rows, group * h + down, down_rows);
  E* const start = walk.row_major_at(group * h + down, span * 16);
  const auto row_at = [&](std::size_t i) { return start + i * walk.leading; };
  if (rows == down_rows && span + together == span_end && span_end * 16 <= walk.columns) {
    if constexpr (down_rows == 16 && sizeof(E) == 4) {
      const auto channel = [&](std::size_t j) { return block_of(span) + placement[j] * h; };
      packing ? transpose_sixteen_lines<E, streaming>(row_at, channel)
              : transpose_sixteen_lines<E, streaming>(channel, row_at);
    } else if constexpr (by_lines) {
      const auto blocks = [&](std::size_t at) { return block_of(span + at); };
      if constexpr (sizeof(E) == 2) {
        move_pair_blocks_by_lines<E, h, packing, streaming>(row_at, blocks);
      } else if constexpr (h == 8) {
        packing ? pack_short_blocks_by_lines<E, streaming>(row_at, blocks)
                : unpack_short_blocks_by_lines<E, streaming>(row_at, blocks);
      } else {
        packing ? pack_blocks_by_lines<E, streaming>(row_at, blocks)
                : unpack_blocks_by_lines<E, streaming>(row_at, blocks);
      }
    } else if constexpr (row_lines) {
#pragma GCC unroll 4
      for (std::size_t first = 0; first < down_rows; first += lane_elements<E>) {
        transpose_tiles<E, widest_lanes, packing, streaming>(
            [&](std::size_t i) { return row_at(first + i); },
            [&](std::size_t j) { return block_of(span) + placement[j] * h + first; });
      }
    } else {
      transpose_whole<E, down_rows, 16 * together, packing, streaming>(
          row_at, [&](std::size_t j) { return block_of(span + j / 16) + placement[j % 16] * h; });
    }
    return;
  }
  for (std::size_t strip = span; strip < span_end; ++strip) {
    E* const first = walk.row_major_at(group * h + down, strip * 16);
    const std::size_t columns = left_of(walk.columns, strip * 16, 16);
    const auto channel = [&](std::size_t j) { return block_of(strip) + placement[j] * h; };
    if (rows == down_rows && columns == 16) {
      transpose_whole<E, down_rows, 16, packing, streaming>(
          [&](std::size_t i) { return first + i * walk.leading; }, channel);
    } else {
      transpose_cut<E, down_rows, 16, packing>(
          [&](std::size_t i) { return i < rows ? first + i * walk.leading : nullptr; }, columns,
          channel);
    }
  }
}

// The same as a call of its own: sixteen lines of four-byte elements,
// inlined into the walk, measured far slower past the caches.
template <class E, std::size_t h, std::size_t down_rows, bool packing, bool streaming>
[[gnu::noinline]] void walk_b_span_apart(const Walk<E>& walk, std::size_t group,
                                         std::size_t down, std::size_t span,
                                         std::size_t span_end) {
  walk_b_span<E, h, down_rows, packing, streaming>(walk, group, down, span, span_end);
}

// Unpacking a B layout of blocks 8 rows tall, the blocks of group `group`
// `fetch_rows` rows on, across strips `span` to `span_end` (see
// fetch_rows). Packing, and unpacking blocks 16 rows tall, measured slower
// so.
template <class E, std::size_t h>
[[gnu::always_inline]] inline void fetch_blocks_ahead(const Walk<E>& walk, std::size_t group,
                                                     std::size_t span, std::size_t span_end) {
  const std::size_t ahead = group * h + fetch_rows;
  if (!walk.past_caches || ahead + h > walk.rows) return;
  const std::size_t groups = walk.padded_rows / h;
  for (std::size_t strip = span; strip < span_end; ++strip) {
    fetch_lines(walk.packed + (strip * groups + ahead / h) * 16 * h, 16 * h * sizeof(E));
  }
}

// B layouts: blocks of `h` rows x 16 columns, each column a load channel of
// h consecutive rows, the blocks down a 16-column strip first.
// A row-major matrix is walked by at most 8 of its rows at a time across
// all strips (see tile_lines), unless each row's line is read whole.
template <class E, std::size_t h, bool packing, bool streaming>
void walk_b_row_major(const Walk<E>& walk) {
  // Rows of elements narrower than eight bytes go 16 at a time where a
  // vector holds a row's whole line: each row's 64 bytes are read whole, so
  // its line is used up at once however many share its set. One-byte
  // elements always; the others but when unpacking into the caches, where
  // sixteen rows written at once measure slower than eight.
  constexpr bool whole_lines =
      sizeof(E) == 1 ||
      (sizeof(E) < 8 && widest_lanes == 4 && (packing || streaming));
  constexpr std::size_t down_rows = h == 16 && whole_lines ? 16 : 8;
  // The strips one 64-byte line of a row spans, transposed as one.
  constexpr std::size_t together = 16 * sizeof(E) < 64 ? 64 / (16 * sizeof(E)) : 1;
  // Packing into the caches, a span of strips is walked down enough groups
  // that each strip is given eight whole lines at a visit, as measured: a
  // visit of one short group leaves the destination's lines scattered over
  // every strip, and the writes wait on reading them in.
  constexpr std::size_t visit_rows = 512 / (16 * sizeof(E));
  constexpr std::size_t band_groups = packing && !streaming && visit_rows > h ? visit_rows / h : 1;
  const std::size_t groups = walk.padded_rows / h;
  const std::size_t strips = walk.padded_columns / 16;
  for (std::size_t band = 0; band < groups; band += band_groups) {
    const std::size_t band_end = band + left_of(groups, band, band_groups);
    for (std::size_t near = 0; near < strips; near += near_units) {
      const std::size_t near_end = near + left_of(strips, near, near_units);
      for (std::size_t down = 0; down < h; down += down_rows) {
        for (std::size_t span = near; span < near_end; span += together) {
          const std::size_t span_end = span + left_of(near_end, span, together);
          for (std::size_t group = band; group < band_end; ++group) {
            if constexpr (!packing && h == 8) fetch_blocks_ahead<E, h>(walk, group, span, span_end);
            if constexpr (down_rows == 16 && sizeof(E) == 4) {
              walk_b_span_apart<E, h, down_rows, packing, streaming>(walk, group, down, span,
                                                                     span_end);
            } else {
              walk_b_span<E, h, down_rows, packing, streaming>(walk, group, down, span,
                                                               span_end);
            }
          }
        }
      }
    }
  }
}

template <class E, std::size_t h, bool packing, bool streaming>
void walk_b_column_major(const Walk<E>& walk) {
  using V = Vector<E, h>;
  const std::size_t groups = walk.padded_rows / h;
  const std::size_t whole_groups = walk.rows / h;
  const std::size_t strips = walk.padded_columns / 16;
  for (std::size_t strip = 0; strip < strips; ++strip) {
    const bool whole_strip = (strip + 1) * 16 <= walk.columns;
    // Half of the strip's columns at a time, for the cache's sake (see
    // tile_lines).
    for (std::size_t half = 0; half < 16; half += 8) {
      std::size_t group = 0;
      if (whole_strip) {
        E* runs[8];
#pragma GCC unroll 8
        for (std::size_t i = 0; i < 8; ++i) {
          runs[i] = walk.column_major_at(
              0, strip * 16 + permuted_column(static_cast<std::uint16_t>(half + i)));
        }
        if constexpr (sizeof(E) == 1 && h == 8 && widest_lanes == 4) {
          // Eight groups at a time: a line of each column, eight runs of
          // eight bytes, against a line of each of eight blocks, an 8 x 8
          // transpose of the runs.
          using Units = Vector<std::uint64_t, 8>;
          for (; group + 8 <= whole_groups; group += 8) {
            E* const blocks = walk.packed + (strip * groups + group) * 16 * h + half * h;
            Units lines[8];
#pragma GCC unroll 8
            for (std::size_t i = 0; i < 8; ++i) {
              lines[i] = load<Units>(packing ? runs[i] + group * h : blocks + i * 16 * h);
            }
            transpose_in_lanes<8, 1>(lines);
#pragma GCC unroll 8
            for (std::size_t j = 0; j < 8; ++j) {
              store<streaming>(packing ? blocks + j * 16 * h : runs[j] + group * h, lines[j]);
            }
          }
        }
        for (; group < whole_groups; ++group) {
          E* const block = walk.packed + (strip * groups + group) * 16 * h + half * h;
#pragma GCC unroll 8
          for (std::size_t i = 0; i < 8; ++i) {
            if constexpr (packing) {
              store<streaming>(block + i * h, load<V>(runs[i] + group * h));
            } else {
              store<streaming>(runs[i] + group * h, load<V>(block + i * h));
            }
          }
        }
      }
      for (; group < groups; ++group) {
        E* const block = walk.packed + (strip * groups + group) * 16 * h;
        const std::size_t valid = left_of(walk.rows, group * h, h);
        for (std::size_t channel = half; channel < half + 8; ++channel) {
          const std::size_t column =
              strip * 16 + permuted_column(static_cast<std::uint16_t>(channel));
          E* const run = column < walk.columns ? walk.column_major_at(group * h, column) : nullptr;
          copy_line<E, h, packing, streaming>(run, valid, block + channel * h);
        }
      }
    }
  }
}

// The `part`-th group of 16 elements of a wider vector.
template <std::size_t part, class Group, class V, int... position>
[[gnu::always_inline]] inline Group group_of(const V& line,
                                             std::integer_sequence<int, position...>) {
  return __builtin_shufflevector(line, line, static_cast<int>(part * 16) + position...);
}

// C layouts: panels 16 columns wide, row after row, columns permuted. A
// row is read 64 bytes at a time when its 16-column groups are narrower,
// and permuted in one vector, lane by lane; panels go by bands as in the A
// layouts.
template <class E, bool packing, bool streaming>
void walk_c_row_major(const Walk<E>& walk) {
  constexpr std::size_t together = 16 * sizeof(E) < 64 ? 64 / (16 * sizeof(E)) : 1;
  using Group = Vector<E, 16>;
  using Wide = Vector<E, 16 * together>;
  constexpr auto positions = std::make_integer_sequence<int, static_cast<int>(16 * together)>{};
  const std::size_t panels = walk.padded_columns / 16;
  const std::size_t whole_panels = walk.columns / 16 / together * together;
  const std::size_t panel_elements = walk.rows * 16;
  constexpr std::size_t band_panels = 16;
  for (std::size_t band = 0; band < whole_panels; band += band_panels) {
    const std::size_t band_end = band + left_of(whole_panels, band, band_panels);
    for (std::size_t first = 0; first < walk.rows; first += walk.tile_rows) {
      const std::size_t last = first + left_of(walk.rows, first, walk.tile_rows);
      for (std::size_t panel = band; panel < band_end; panel += together) {
        fetch_panels_ahead<E, 16, packing>(walk, panel, together, first, last - first);
        E* const packed = walk.packed + panel * panel_elements;
        for (std::size_t row = first; row < last; ++row) {
          E* const run = walk.row_major_at(row, panel * 16);
          if constexpr (packing) {
            const Wide line = permute<true>(load<Wide>(run), positions);
            [&]<std::size_t... part>(std::index_sequence<part...>) {
              (store<streaming>(packed + part * panel_elements + row * 16,
                                group_of<part, Group>(line, std::make_integer_sequence<int, 16>{})),
               ...);
            }(std::make_index_sequence<together>{});
          } else {
            constexpr std::size_t lanes = sizeof(Wide) / 16;
            const E* pieces[lanes];
#pragma GCC unroll 4
            for (std::size_t lane = 0; lane < lanes; ++lane) {
              const std::size_t element = lane * lane_elements<E>;
              pieces[lane] = packed + element / 16 * panel_elements + row * 16 + element % 16;
            }
            store<streaming>(run, permute<false>(gathered<E, lanes>(pieces), positions));
          }
        }
      }
    }
  }
  for (std::size_t first = 0; first < walk.rows; first += walk.tile_rows) {
    const std::size_t last = first + left_of(walk.rows, first, walk.tile_rows);
    for (std::size_t panel = whole_panels; panel < panels; ++panel) {
      const std::size_t valid = left_of(walk.columns, panel * 16, 16);
      E* const packed = walk.packed + panel * panel_elements;
      for (std::size_t row = first; row < last; ++row) {
        permute_line<E, packing, streaming>(walk.row_major_at(row, panel * 16), valid,
                                            packed + row * 16);
      }
    }
  }
}

// Whole column-major C panels of two- and four-byte elements into the
// caches, a 64-byte line of each column at a time, read or written whole
// by tiles of a lane's width of columns, as measured faster than tiles of
// half lines: packing takes all 16 columns of the lines' rows at once, so
// that each panel line is written whole too; unpacking takes a tile's
// columns down a run of rows, as 16 column lines written at once evict
// each other from their shared set before they are done. Returns the rows
// done.
template <class E, bool packing>
std::size_t walk_c_column_lines(const Walk<E>& walk, std::size_t panel) {
  constexpr std::size_t line_rows = 64 / sizeof(E);
  constexpr std::size_t part = lane_elements<E>;
  const std::size_t whole_rows = walk.rows / line_rows * line_rows;
  E* const start_column = walk.column_major_at(0, panel * 16);
  E* const packed = walk.packed + panel * walk.rows * 16;
  const auto column_line = [&](std::size_t c, std::size_t first) {
    return start_column + permuted_column(static_cast<std::uint16_t>(c)) * walk.leading + first;
  };
  const auto columns_down = [&](std::size_t across, std::size_t first) {
    transpose_whole<E, part, line_rows, packing, false>(
        [&](std::size_t i) { return column_line(across + i, first); },
        [&](std::size_t r) { return packed + (first + r) * 16 + across; });
  };
  for (std::size_t near = 0; near < whole_rows; near += near_units * line_rows) {
    const std::size_t near_end = near + left_of(whole_rows, near, near_units * line_rows);
    if constexpr (packing && sizeof(E) == 4) {
      // Sixteen lines of four-byte elements go by one 16 x 16 transpose,
      // faster than four tiles of four columns.
      for (std::size_t first = near; first < near_end; first += line_rows) {
        transpose_sixteen_lines<E, false>([&](std::size_t c) { return column_line(c, first); },
                                          [&](std::size_t r) { return packed + (first + r) * 16; });
      }
    } else if constexpr (packing) {
      for (std::size_t first = near; first < near_end; first += line_rows) {
        for (std::size_t across = 0; across < 16; across += part) columns_down(across, first);
      }
    } else {
      for (std::size_t across = 0; across < 16; across += part) {
        for (std::size_t first = near; first < near_end; first += line_rows) {
          columns_down(across, first);
        }
      }
    }
  }
  return whole_rows;
}

template <class E, bool packing, bool streaming>
void walk_c_column_major(const Walk<E>& walk) {
  const std::size_t panels = walk.padded_columns / 16;
  for (std::size_t panel = 0; panel < panels; ++panel) {
    const std::size_t columns = left_of(walk.columns, panel * 16, 16);
    E* const start_column = walk.column_major_at(0, panel * 16);
    std::size_t done = 0;
    if constexpr (sizeof(E) == 1 && widest_lanes == 4) {
      // As for the A panels of bytes, the columns taken in permuted order.
      if (columns == 16) {
        for (; done + 64 <= walk.rows; done += 64) {
          E* const packed = walk.packed + (panel * walk.rows + done) * 16;
          move_byte_panel_by_lines<16, packing, streaming>(
              [&](std::size_t c) {
                return start_column +
                       permuted_column(static_cast<std::uint16_t>(c)) * walk.leading + done;
              },
              [&](std::size_t k) { return packed + k * 64; });
        }
      }
    }
    if constexpr ((sizeof(E) == 2 || sizeof(E) == 4) && widest_lanes == 4 && !streaming) {
      if (columns == 16) done = walk_c_column_lines<E, packing>(walk, panel);
    }
    for (std::size_t near = done; near < walk.rows; near += near_units * 16) {
      const std::size_t near_end = near + left_of(walk.rows, near, near_units * 16);
      for (std::size_t across = 0; across < 16; across += 8) {
        E* const packed = walk.packed + panel * walk.rows * 16 + across;
        bool present = true;
        for (std::size_t i = 0; i < 8; ++i) {
          present = present && permuted_column(static_cast<std::uint16_t>(across + i)) < columns;
        }
        for (std::size_t first = near; first < near_end; first += 16) {
          const std::size_t rows = left_of(walk.rows, first, 16);
          const auto column_of = [&](std::size_t i) {
            return std::size_t{permuted_column(static_cast<std::uint16_t>(across + i))};
          };
          if (rows == 16 && present) {
            transpose_whole<E, 8, 16, packing, streaming>(
                [&](std::size_t i) { return start_column + column_of(i) * walk.leading + first; },
                [&](std::size_t j) { return packed + (first + j) * 16; });
          } else {
            transpose_cut<E, 8, 16, packing>(
                [&](std::size_t i) {
                  return column_of(i) < columns ? start_column + column_of(i) * walk.leading + first
                                                : nullptr;
                },
                rows,
                [&](std::size_t j) { return j < rows ? packed + (first + j) * 16 : nullptr; });
          }
        }
      }
    }
  }
}

// Row-major A and C layouts. When the destination fits the caches, panel
// rows narrower than a line go by squares of units; past the caches the
// walks by tiles of rows measured faster.
template <class E, std::size_t m, bool permuted, bool packing, bool streaming>
void walk_row_major_panels(const Walk<E>& walk) {
  constexpr bool squares = m * sizeof(E) < 64;
  if (squares && !walk.past_caches) {
    walk_panels_row_major<E, m, permuted, packing, streaming>(walk);
  } else if constexpr (permuted) {
    walk_c_row_major<E, packing, streaming>(walk);
  } else {
    walk_a_row_major<E, m, packing, streaming>(walk);
  }
}

template <class E, bool packing, bool streaming>
void walk_layout(const PackJob& job, const Walk<E>& walk) {
  const bool row_major = job.matrix.order == MatrixOrder::RowMajor;
  const LayoutFacts& facts = job.facts;
  if (facts.matrix == Operand::A) {
    if (facts.micro == 8) {
      row_major ? walk_row_major_panels<E, 8, false, packing, streaming>(walk)
                : walk_a_column_major<E, 8, packing, streaming>(walk);
    } else {
      row_major ? walk_row_major_panels<E, 16, false, packing, streaming>(walk)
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
    row_major ? walk_row_major_panels<E, 16, true, packing, streaming>(walk)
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
  // Past the caches every walk stores whole 64-byte lines at a visit, and
  // stores that bypass them measured faster for every layout.
  const bool streaming = job.streaming;
  const Walk<E> walk{matrix,
                     packed,
                     rows,
                     columns,
                     job.matrix.leading_dimension,
                     (rows + block_rows - 1) / block_rows * block_rows,
                     (columns + block_columns - 1) / block_columns * block_columns,
                     streaming ? std::size_t{4} : std::size_t{8},
                     job.streaming};
  if (streaming) {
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
