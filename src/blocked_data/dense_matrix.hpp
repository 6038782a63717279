#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace blocked_data {

enum class MatrixOrder : std::uint8_t {
  RowMajor,     // element (r, c) at r x leading_dimension + c
  ColumnMajor,  // element (r, c) at c x leading_dimension + r
};

// An ordinary matrix in memory, the side of pack and unpack that is not
// blocked. The leading dimension is the distance between the starts of two
// rows (row-major) or columns (column-major), at least a row's or a column's
// length; the gap past each is neither read nor written.
struct DenseMatrix {
  std::size_t rows = 0;
  std::size_t columns = 0;
  MatrixOrder order = MatrixOrder::RowMajor;
  std::size_t leading_dimension = 0;

  // The elements of one row (row-major) or column (column-major).
  constexpr std::size_t line_length() const {
    return order == MatrixOrder::RowMajor ? columns : rows;
  }
  constexpr std::size_t lines() const { return order == MatrixOrder::RowMajor ? rows : columns; }

  // The elements from the first to one past the last that the matrix
  // reaches: 0 when it is empty, SIZE_MAX when the count does not fit.
  constexpr std::size_t extent() const {
    if (rows == 0 || columns == 0) return 0;
    std::size_t before_last = 0;
    std::size_t total = 0;
    if (__builtin_mul_overflow(lines() - 1, leading_dimension, &before_last) ||
        __builtin_add_overflow(before_last, line_length(), &total)) {
      return std::numeric_limits<std::size_t>::max();
    }
    return total;
  }
};

constexpr DenseMatrix row_major(std::size_t rows, std::size_t columns) {
  return {rows, columns, MatrixOrder::RowMajor, columns};
}

constexpr DenseMatrix column_major(std::size_t rows, std::size_t columns) {
  return {rows, columns, MatrixOrder::ColumnMajor, rows};
}

}  // namespace blocked_data
