#pragma once

#include "tov/language_version.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tov/detail/assertion_handler.hpp"
#include "tov/detail/element_differences.hpp"
#include "tov/float_tolerance.hpp"
#include "tov/range_assertions.hpp"

// Two matrices compared element by element, exactly or under a tolerance
// (float_tolerance.hpp), each given as its first element, rows, columns,
// order and leading dimension (the distance between the starts of two rows,
// row-major, or of two columns, column-major; the gap past each is not read):
//
//   tov::check_matrix_equal(tov::row_major(c.data(), 64, 64),
//                           tov::row_major(expected.data(), 64, 64), tov::Ulps{});
//
//   assertion `left == right` failed for 3 of 4096 elements
//     left: 64 x 64, row-major, leading dimension 64
//    right: 64 x 64, row-major, leading dimension 64
//   (0, 5): left 6, right 0
//   ...
//
// The orders may differ: element (r, c) of one is compared with (r, c) of the
// other. The first 8 differences are named by (row, column) in the left
// matrix's order; different rows or columns fail with no element compared.
// A message (tov::message) goes after the tolerance, or in its place.
namespace tov {

enum class MatrixOrder : std::uint8_t { RowMajor, ColumnMajor };

template <typename T>
struct MatrixView {
  const T* data = nullptr;
  std::size_t rows = 0;
  std::size_t columns = 0;
  MatrixOrder order = MatrixOrder::RowMajor;
  std::size_t leading_dimension = 0;

  constexpr std::size_t index(std::size_t row, std::size_t column) const {
    return order == MatrixOrder::RowMajor ? row * leading_dimension + column
                                          : column * leading_dimension + row;
  }
};

template <typename T>
constexpr MatrixView<T> row_major(const T* data, std::size_t rows, std::size_t columns) {
  return {data, rows, columns, MatrixOrder::RowMajor, columns};
}

template <typename T>
constexpr MatrixView<T> row_major(const T* data, std::size_t rows, std::size_t columns,
                                  std::size_t leading_dimension) {
  return {data, rows, columns, MatrixOrder::RowMajor, leading_dimension};
}

template <typename T>
constexpr MatrixView<T> column_major(const T* data, std::size_t rows, std::size_t columns) {
  return {data, rows, columns, MatrixOrder::ColumnMajor, rows};
}

template <typename T>
constexpr MatrixView<T> column_major(const T* data, std::size_t rows, std::size_t columns,
                                     std::size_t leading_dimension) {
  return {data, rows, columns, MatrixOrder::ColumnMajor, leading_dimension};
}

namespace detail {

// "64 x 64, row-major, leading dimension 64"
std::string matrix_text(std::size_t rows, std::size_t columns, MatrixOrder order,
                        std::size_t leading_dimension);
std::string position_text(std::size_t row, std::size_t column);

// Compares element (r, c) of two matrices at left[left_index(r, c)] and
// right[right_index(r, c)], walking in `order`; an index past a matrix
// (SIZE_MAX) is no element of it and is passed over.
template <typename How, typename Left, typename Right, typename LeftIndex, typename RightIndex>
void collect_matrix_differences(ElementsFailure& failure, How how, const Left* left,
                                const Right* right, std::size_t rows, std::size_t columns,
                                MatrixOrder order, LeftIndex left_index, RightIndex right_index) {
  const bool by_rows = order == MatrixOrder::RowMajor;
  const std::size_t lines = by_rows ? rows : columns;
  const std::size_t line_length = by_rows ? columns : rows;
  for (std::size_t line = 0; line < lines; ++line) {
    for (std::size_t step = 0; step < line_length; ++step) {
      const std::size_t row = by_rows ? line : step;
      const std::size_t column = by_rows ? step : line;
      const std::size_t left_at = left_index(row, column);
      const std::size_t right_at = right_index(row, column);
      if (left_at == std::numeric_limits<std::size_t>::max() ||
          right_at == std::numeric_limits<std::size_t>::max()) {
        continue;
      }
      ++failure.compared;
      if (element_holds(how, left[left_at], right[right_at])) continue;
      if (failure.counted()) {
        failure.show(position_text(row, column), how, left[left_at], right[right_at]);
      }
    }
  }
}

template <OnFailure on_failure, typename How, typename Left, typename Right>
[[gnu::noinline, gnu::cold]] void matrix_failed(How how, MatrixView<Left> left,
                                                MatrixView<Right> right, FailureSite site) {
  ElementsFailure failure;
  failure.relation = relation_text(how);
  failure.sides = {
      {"left", matrix_text(left.rows, left.columns, left.order, left.leading_dimension)},
      {"right", matrix_text(right.rows, right.columns, right.order, right.leading_dimension)}};
  if (left.rows != right.rows || left.columns != right.columns) {
    failure.mismatch = "shapes";
  } else {
    collect_matrix_differences(
        failure, how, left.data, right.data, left.rows, left.columns, left.order,
        [&left](std::size_t row, std::size_t column) { return left.index(row, column); },
        [&right](std::size_t row, std::size_t column) { return right.index(row, column); });
  }
  elements_failed(on_failure, failure, site);
}

template <typename How, typename Left, typename Right>
[[gnu::always_inline]] inline bool matrix_holds(How how, const MatrixView<Left>& left,
                                                const MatrixView<Right>& right) {
  if (left.rows != right.rows || left.columns != right.columns) return false;
  if (left.order == right.order) {
    const bool by_rows = left.order == MatrixOrder::RowMajor;
    const std::size_t lines = by_rows ? left.rows : left.columns;
    const std::size_t line_length = by_rows ? left.columns : left.rows;
    for (std::size_t line = 0; line < lines; ++line) {
      const Left* left_line = left.data + line * left.leading_dimension;
      if (!elements_hold(how, left_line, left_line + line_length,
                         right.data + line * right.leading_dimension)) {
        return false;
      }
    }
    return true;
  }
  for (std::size_t row = 0; row < left.rows; ++row) {
    for (std::size_t column = 0; column < left.columns; ++column) {
      if (!element_holds(how, left.data[left.index(row, column)],
                         right.data[right.index(row, column)])) {
        return false;
      }
    }
  }
  return true;
}

template <OnFailure on_failure, typename How, typename Left, typename Right>
[[gnu::always_inline]] inline void compare_matrices(How how, const MatrixView<Left>& left,
                                                    const MatrixView<Right>& right,
                                                    FailureSite site) {
  if (!matrix_holds(how, left, right)) [[unlikely]] {
    matrix_failed<on_failure>(how, left, right, site);
  }
}

// The failure of two buffers that hold a rows x columns matrix each as
// `map(i)` says, which gives the (row, column) of buffer index i: the
// differences in row-major order, indices past the matrix (padding) passed
// over. Both buffers must hold `size` elements.
template <OnFailure on_failure, typename How, typename T, typename Map>
[[gnu::noinline, gnu::cold]] void mapped_failed(How how, const T* left, std::size_t left_size,
                                                const T* right, std::size_t right_size,
                                                std::size_t size, std::size_t rows,
                                                std::size_t columns, Map map,
                                                std::string description, FailureSite site) {
  ElementsFailure failure;
  failure.relation = relation_text(how);
  failure.sides = {{"left", description + ", " + std::to_string(left_size) + " elements"},
                   {"right", description + ", " + std::to_string(right_size) + " elements"}};
  if (left_size != size || right_size != size) {
    failure.mismatch = "sizes";
  } else {
    std::vector<std::size_t> held_at(rows * columns, std::numeric_limits<std::size_t>::max());
    for (std::size_t index = 0; index < size; ++index) {
      const auto [row, column] = map(index);
      if (row < rows && column < columns) held_at[row * columns + column] = index;
    }
    const auto at = [&held_at, columns](std::size_t row, std::size_t column) {
      return held_at[row * columns + column];
    };
    collect_matrix_differences(failure, how, left, right, rows, columns, MatrixOrder::RowMajor,
                               at, at);
    // Only the padding differed.
    if (failure.differing == 0) return;
  }
  elements_failed(on_failure, failure, site);
}

// Two buffers of one mapping compared as the matrices they hold. A buffer
// that holds anything but `size` elements fails.
template <OnFailure on_failure, typename How, typename T, typename Map, typename Describe>
[[gnu::always_inline]] inline void compare_mapped(How how, const T* left, std::size_t left_size,
                                                  const T* right, std::size_t right_size,
                                                  std::size_t size, std::size_t rows,
                                                  std::size_t columns, Map map, Describe describe,
                                                  FailureSite site) {
  if (left_size != size || right_size != size || !elements_hold(how, left, left + size, right))
      [[unlikely]] {
    mapped_failed<on_failure>(how, left, left_size, right, right_size, size, rows, columns, map,
                              describe(), site);
  }
}

}  // namespace detail

template <typename Left, typename Right, detail::ElementRule How = Exact>
[[gnu::always_inline]] inline void check_matrix_equal(
    const MatrixView<Left>& left, const MatrixView<Right>& right, How how = {},
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_matrices<detail::OnFailure::Stop>(how, left, right, location);
}

template <typename Left, typename Right, detail::ElementRule How>
[[gnu::always_inline]] inline void check_matrix_equal(
    const MatrixView<Left>& left, const MatrixView<Right>& right, How how,
    detail::MessageRef message, SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_matrices<detail::OnFailure::Stop>(how, left, right, {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_matrix_equal(
    const MatrixView<Left>& left, const MatrixView<Right>& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_matrices<detail::OnFailure::Stop>(Exact{}, left, right, {location, message});
}

template <typename Left, typename Right, detail::ElementRule How = Exact>
[[gnu::always_inline]] inline void expect_matrix_equal(
    const MatrixView<Left>& left, const MatrixView<Right>& right, How how = {},
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_matrices<detail::OnFailure::GoOn>(how, left, right, location);
}

template <typename Left, typename Right, detail::ElementRule How>
[[gnu::always_inline]] inline void expect_matrix_equal(
    const MatrixView<Left>& left, const MatrixView<Right>& right, How how,
    detail::MessageRef message, SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_matrices<detail::OnFailure::GoOn>(how, left, right, {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_matrix_equal(
    const MatrixView<Left>& left, const MatrixView<Right>& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_matrices<detail::OnFailure::GoOn>(Exact{}, left, right, {location, message});
}

}  // namespace tov
