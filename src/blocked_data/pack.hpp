#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>

#include "blocked_data/block_layout.hpp"
#include "blocked_data/dense_matrix.hpp"
#include "blocked_data/kernel_path.hpp"
#include "blocked_data/pack_error.hpp"
#include "blocked_data/packed_size.hpp"
#include "text/expected.hpp"

namespace blocked_data {

using PackResult = tov::Expected<void, PackError>;

// What pack and unpack move: any trivially copyable type of 1, 2, 4 or 8
// bytes (std::int8_t, 16-bit floats as their bits, float, double, ...);
// they copy its bits and never look at its value.
template <class T>
concept Packable = std::is_trivially_copyable_v<T> &&
                   (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

// The untyped calls behind pack and unpack, for elements of `element_size`
// bytes; the sizes count elements.
PackResult pack_elements(BlockLayout layout, const DenseMatrix& matrix, std::size_t element_size,
                         const void* source, std::size_t source_elements, void* packed,
                         std::size_t packed_elements, std::optional<KernelPath> path);
PackResult unpack_elements(BlockLayout layout, const void* packed, std::size_t packed_elements,
                           const DenseMatrix& matrix, std::size_t element_size, void* destination,
                           std::size_t destination_elements, std::optional<KernelPath> path);

// Fills `packed` (at least packed_size(layout, rows, columns) elements) with
// the matrix in `layout`: index i holds the element block_coordinates names
// for i, with the rows rounded up to whole blocks in a block layout, and
// zero (all bits zero) where that element lies outside the matrix. Without
// a path, the one chosen when the process started (the fastest, or the one
// TOV_LAYOUT_PATH names). On an error nothing is written.
template <Packable T>
PackResult pack(BlockLayout layout, const DenseMatrix& matrix,
                std::span<const std::type_identity_t<T>> source, std::span<T> packed,
                std::optional<KernelPath> path = std::nullopt) {
  return pack_elements(layout, matrix, sizeof(T), source.data(), source.size(), packed.data(),
                       packed.size(), path);
}

// The inverse: writes every element of the matrix from `packed`, and
// nothing else (the gaps of the leading dimension keep what they held).
template <Packable T>
PackResult unpack(BlockLayout layout, std::span<const std::type_identity_t<T>> packed,
                  const DenseMatrix& matrix, std::span<T> destination,
                  std::optional<KernelPath> path = std::nullopt) {
  return unpack_elements(layout, packed.data(), packed.size(), matrix, sizeof(T),
                         destination.data(), destination.size(), path);
}

}  // namespace blocked_data
