#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/layout_facts.hpp"
#include "blocked_data/packed_size.hpp"
#include "blocked_data/shape.hpp"
#include "tov/matrix_assertions.hpp"

// Two blocked buffers of one layout and shape compared as the matrices they
// hold, exactly or under a tolerance (tov/float_tolerance.hpp), each
// difference named by the (row, column) the layout maps its index to:
//
//   blocked_data::check_blocked_equal({BlockLayout::AmpB16x16, 64, 64}, packed, expected);
//
//   assertion `left == right` failed for 1 of 4096 elements
//     left: 64 x 64 in AmpB16x16, 4096 elements
//    right: 64 x 64 in AmpB16x16, 4096 elements
//   (3, 17): left 5, right 0
//
// Both buffers must hold packed_size(layout, rows, columns) elements; the
// padding past the matrix is not compared. The differences come in
// row-major order. The layouts' mapping addresses 65,536 elements, so a
// larger buffer fails, as does a layout outside the enumeration.
namespace blocked_data {
namespace detail {

// The (row, column) index `linear` holds; (rows, columns), no element, for
// an index past the mapping's 16 bits or one whose guard fails.
inline std::pair<std::size_t, std::size_t> held_element(const Shape& shape, std::size_t linear) {
  const std::pair<std::size_t, std::size_t> none{shape.rows, shape.columns};
  if (linear > std::numeric_limits<std::uint16_t>::max()) return none;
  const std::optional<Mapped> mapped =
      map_index(shape.layout, shape.rows, static_cast<std::uint16_t>(linear));
  if (!mapped || mapped->breached) return none;
  return {mapped->pair.row, mapped->pair.column};
}

inline constexpr std::size_t mapped_elements = std::size_t{1} << 16;

template <tov::detail::OnFailure on_failure, typename How, typename T>
[[gnu::always_inline]] inline void compare_blocked(How how, const Shape& shape,
                                                   std::span<const T> left,
                                                   std::span<const T> right,
                                                   tov::detail::FailureSite site) {
  const std::size_t size = packed_size(shape.layout, shape.rows, shape.columns);
  const auto describe = [&shape] {
    return std::to_string(shape.rows) + " x " + std::to_string(shape.columns) + " in " +
           std::string(name_of(shape.layout));
  };
  if (facts_of(shape.layout) == nullptr || size > mapped_elements) [[unlikely]] {
    tov::detail::assertion_failed(
        on_failure,
        "assertion failed: no blocked buffer of " + describe() +
            " can be compared: the layouts' mapping addresses 65536 elements, this one needs " +
            std::to_string(size),
        site);
    return;
  }
  tov::detail::compare_mapped<on_failure>(
      how, left.data(), left.size(), right.data(), right.size(), size, shape.rows, shape.columns,
      [&shape](std::size_t linear) { return held_element(shape, linear); }, describe, site);
}

}  // namespace detail

// Any contiguous buffers of one element type: std::vector, std::array,
// std::span. A message (tov::message) goes after the tolerance, or in its
// place.
template <typename Left, typename Right, tov::detail::ElementRule How = tov::Exact>
[[gnu::always_inline]] inline void check_blocked_equal(
    const Shape& shape, const Left& left, const Right& right, How how = {},
    tov::SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_blocked<tov::detail::OnFailure::Stop>(
      how, shape, std::span(std::data(left), std::size(left)),
      std::span(std::data(right), std::size(right)), location);
}

template <typename Left, typename Right, tov::detail::ElementRule How>
[[gnu::always_inline]] inline void check_blocked_equal(
    const Shape& shape, const Left& left, const Right& right, How how,
    tov::detail::MessageRef message, tov::SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_blocked<tov::detail::OnFailure::Stop>(
      how, shape, std::span(std::data(left), std::size(left)),
      std::span(std::data(right), std::size(right)), {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_blocked_equal(
    const Shape& shape, const Left& left, const Right& right, tov::detail::MessageRef message,
    tov::SourceLocation location = TOV_CURRENT_LOCATION) {
  check_blocked_equal(shape, left, right, tov::Exact{}, message, location);
}

template <typename Left, typename Right, tov::detail::ElementRule How = tov::Exact>
[[gnu::always_inline]] inline void expect_blocked_equal(
    const Shape& shape, const Left& left, const Right& right, How how = {},
    tov::SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_blocked<tov::detail::OnFailure::GoOn>(
      how, shape, std::span(std::data(left), std::size(left)),
      std::span(std::data(right), std::size(right)), location);
}

template <typename Left, typename Right, tov::detail::ElementRule How>
[[gnu::always_inline]] inline void expect_blocked_equal(
    const Shape& shape, const Left& left, const Right& right, How how,
    tov::detail::MessageRef message, tov::SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_blocked<tov::detail::OnFailure::GoOn>(
      how, shape, std::span(std::data(left), std::size(left)),
      std::span(std::data(right), std::size(right)), {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_blocked_equal(
    const Shape& shape, const Left& left, const Right& right, tov::detail::MessageRef message,
    tov::SourceLocation location = TOV_CURRENT_LOCATION) {
  expect_blocked_equal(shape, left, right, tov::Exact{}, message, location);
}

}  // namespace blocked_data
