#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "blocked_data/block_layout.hpp"
#include "blocked_data/dense_matrix.hpp"
#include "tov/bench.hpp"

namespace layout_benchmarks {

enum class Direction : std::uint8_t { Pack, Unpack };

// The element types a runtime packs: 16-bit floats travel as their bits.
enum class Element : std::uint8_t { Int8, F16, Float, Double };

inline constexpr std::size_t mebibyte = std::size_t{1} << 20;

// A matrix of `bytes` bytes, as square as powers of two allow; both sides
// are multiples of 16, so that the packed buffer holds no padding and its
// bytes are the matrix's. The Google Benchmark baseline packs the same.
template <class T>
blocked_data::DenseMatrix matrix_of(std::size_t bytes, blocked_data::MatrixOrder order) {
  const std::size_t elements = bytes / sizeof(T);
  std::size_t rows = 1;
  while (rows * rows * 4 <= elements) rows *= 2;
  const std::size_t columns = elements / rows;
  return {rows, columns, order, order == blocked_data::MatrixOrder::RowMajor ? columns : rows};
}

// One member of a layout's family of packing benchmarks: a matrix of
// `bytes` bytes of `element`, in `order`. 4 MiB and its packed copy fit a
// last-level cache of tens of MiB; 64 MiB and its copy lie well past one,
// so they are read and written from memory, as the reference copy of as
// many bytes is, with no need for cold caches.
struct PackingRow {
  std::string_view label;
  Element element;
  std::size_t bytes;
  blocked_data::MatrixOrder order;
};

inline constexpr std::array<PackingRow, 9> packing_rows{{
    {"int8::4MiB", Element::Int8, 4 * mebibyte, blocked_data::MatrixOrder::RowMajor},
    {"int8::64MiB", Element::Int8, 64 * mebibyte, blocked_data::MatrixOrder::RowMajor},
    {"f16::4MiB", Element::F16, 4 * mebibyte, blocked_data::MatrixOrder::RowMajor},
    {"f16::64MiB", Element::F16, 64 * mebibyte, blocked_data::MatrixOrder::RowMajor},
    {"float::4MiB", Element::Float, 4 * mebibyte, blocked_data::MatrixOrder::RowMajor},
    {"float::4MiB::column-major", Element::Float, 4 * mebibyte,
     blocked_data::MatrixOrder::ColumnMajor},
    {"float::64MiB", Element::Float, 64 * mebibyte, blocked_data::MatrixOrder::RowMajor},
    {"double::4MiB", Element::Double, 4 * mebibyte, blocked_data::MatrixOrder::RowMajor},
    {"double::64MiB", Element::Double, 64 * mebibyte, blocked_data::MatrixOrder::RowMajor},
}};

// Packs or unpacks the row's matrix in `layout` on the path the process
// chose, each iteration the whole matrix, its bytes stated so that the
// report sets them against a copy of as many. The buffers are the row's
// alone, made and filled before timing.
void measure_packing(tov::Bench& bench, Direction direction, blocked_data::BlockLayout layout,
                     const PackingRow& row);

// The processor's fastest path against the portable one on a 4 MiB float
// matrix, paired.
void compare_paths(tov::Bench& bench, Direction direction, blocked_data::BlockLayout layout);

}  // namespace layout_benchmarks
