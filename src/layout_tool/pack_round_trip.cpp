/*
 * Checks packing for one shape by sending a numbered matrix through pack and unpack, once stored
 * row-major and once column-major. Between the two steps the packed buffer is compared, index by
 * index, with what the coordinate mapping says it should hold. That comparison is made only when
 * the mapping covers the whole padded buffer, which is settled once before either order is tried.
 * The first disagreement ends the check and its text becomes the failure message.
 */
#include "layout_tool/pack_round_trip.hpp"

#include <cstdint>
#include <vector>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/layout_facts.hpp"
#include "blocked_data/pack.hpp"
#include "blocked_data/path_setting.hpp"
#include "layout_tool/text_views.hpp"

namespace layout_tool {

namespace {

using blocked_data::DenseMatrix;
using blocked_data::MatrixOrder;

// Where element (row, column) lives in the matrix's storage.
std::size_t storage_index(const DenseMatrix& matrix, std::size_t row, std::size_t column) {
  // With a leading dimension of 5, row 2 and column 3 is element 13 in row-major order and 17 in
  // column-major order.
  return matrix.order == MatrixOrder::RowMajor ? row * matrix.leading_dimension + column
                                               : column * matrix.leading_dimension + row;
}

// The first disagreement in one order, or an empty text. `compared`: the
// mapping returns a pair for every index of the padded shape.
std::string first_disagreement(const blocked_data::Shape& shape, MatrixOrder order,
                               bool compared) {
  const std::size_t line = order == MatrixOrder::RowMajor ? shape.columns : shape.rows;
  // One element of gap after each line, which unpack must leave alone.
  const DenseMatrix matrix{shape.rows, shape.columns, order, line + 1};
  std::vector<std::uint32_t> storage(matrix.extent());
  // Numbering starts at 1 so that every element differs from its neighbours and none looks like
  // the 0 expected in padding.
  for (std::size_t index = 0; index < storage.size(); ++index) {
    storage[index] = static_cast<std::uint32_t>(index + 1);
  }
  const std::string where = order == MatrixOrder::RowMajor ? "row-major" : "column-major";
  std::vector<std::uint32_t> packed(
      blocked_data::packed_size(shape.layout, shape.rows, shape.columns));
  if (const auto done = blocked_data::pack<std::uint32_t>(shape.layout, matrix, storage, packed);
      !done) {
    return "cannot pack: " + blocked_data::describe(done.error());
  }
  if (compared) {
    const auto& facts = *blocked_data::facts_of(shape.layout);
    // The mapping takes the rows of the padded buffer, not those of the matrix.
    const auto rows = static_cast<std::uint16_t>(
        blocked_data::padded_shape(facts, shape.rows, shape.columns).rows);
    for (std::size_t index = 0; index < packed.size(); ++index) {
      // The result is dereferenced unchecked, which `compared` permits.
      const auto pair = blocked_data::map_index(shape.layout, rows,
                                                static_cast<std::uint16_t>(index))->pair;
      // A pair outside the unpadded shape is padding, and must hold 0.
      const bool inside = pair.row < shape.rows && pair.column < shape.columns;
      const std::uint32_t expected =
          inside ? storage[storage_index(matrix, pair.row, pair.column)] : 0;
      if (packed[index] != expected) {
        return "packed from " + where + ", index " + std::to_string(index) + " holds " +
               std::to_string(packed[index]) + ", not " + std::to_string(expected);
      }
    }
  }
  // Gaps start with their final values and elements with 0, so one comparison with storage finds
  // both a missed element and an overwritten gap. With lines of 3, indexes 3 and 7 start as 4 and
  // 8.
  std::vector<std::uint32_t> unpacked(storage.size(), 0);
  for (std::size_t index = 0; index < unpacked.size(); ++index) {
    if (index % matrix.leading_dimension == line) unpacked[index] = storage[index];
  }
  if (const auto done =
          blocked_data::unpack<std::uint32_t>(shape.layout, packed, matrix, unpacked);
      !done) {
    return "cannot unpack: " + blocked_data::describe(done.error());
  }
  if (unpacked != storage) return "unpacked to " + where + ", the matrix differs";
  return "";
}

// Whether block_coordinates maps every index of the padded buffer: 16-bit
// indices, and rows that pass its guards.
bool mapped_throughout(const blocked_data::Shape& shape) {
  const std::size_t size = blocked_data::packed_size(shape.layout, shape.rows, shape.columns);
  // 65536 elements still pass, as the last index is 65535; the row count must itself fit 16 bits,
  // so its limit is one lower.
  if (size > 65536) return false;
  const auto& facts = *blocked_data::facts_of(shape.layout);
  const std::size_t rows = blocked_data::padded_shape(facts, shape.rows, shape.columns).rows;
  if (rows > 65535) return false;
  // Index 0 answers for the whole buffer, which relies on the guards judging the layout and rows,
  // not the index.
  const auto mapped = blocked_data::map_index(shape.layout, static_cast<std::uint16_t>(rows), 0);
  return mapped && !mapped->breached;
}

}  // namespace

RoundTrip pack_round_trip(const blocked_data::Shape& shape) {
  // Settled before any packing, since both later messages name the path.
  const auto path = blocked_data::chosen_path();
  const std::string title = shape_title(shape) + ": pack";
  if (!path) return {false, title + " fails: " + blocked_data::describe(path.error()) + "\n"};
  const bool compared = mapped_throughout(shape);
  for (const MatrixOrder order : {MatrixOrder::RowMajor, MatrixOrder::ColumnMajor}) {
    if (const std::string wrong = first_disagreement(shape, order, compared); !wrong.empty()) {
      return {false, title + " fails on the " + std::string(name_of(*path)) + " path: " + wrong +
                         "\n"};
    }
  }
  const std::string size = std::to_string(
      blocked_data::packed_size(shape.layout, shape.rows, shape.columns));
  return {true, title + "s into " + size + " elements" +
                    (compared ? " as block_coordinates says" : "") +
                    " and back, from either order, on the " + std::string(name_of(*path)) +
                    " path" + (compared ? "" : " (beyond the mapping's guards: not compared)") +
                    "\n"};
}

}  // namespace layout_tool
