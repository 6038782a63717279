/*
 * Decides first whether two sequences match with a small test inlined at the call, and walks them
 * a second time to build a report only if they do not. The public overloads differ in how the
 * elements, tolerance and message arrive; all end in compare_elements, the check forms with Stop
 * and the expect forms with GoOn. Nothing is kept from the first walk, so the iterators must allow
 * a second pass and the elements must stay unchanged until the call returns.
 */
#pragma once

#include "tov/language_version.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>

#include "tov/detail/assertion_handler.hpp"
#include "tov/detail/element_differences.hpp"
#include "tov/float_tolerance.hpp"

// Two ranges compared element by element, exactly or under a tolerance
// (float_tolerance.hpp): any range with begin and end (a container, an
// array, std::span), or two pointers and a count.
//
//   tov::check_elements_equal(found, wanted);
//   tov::check_elements_equal(found, wanted, tov::Ulps{});
//
//   assertion `left == right` failed for 1 of 2304 elements
//    sizes: left 2304, right 2304
//   [1000]: left 1000, right -1
//   around: [997] 997, [998] 998, [999] 999, [1001] 1001, [1002] 1002, [1003] 1003
//
// Different sizes fail, the common part compared and shown all the same.
// The first 8 differences are shown, and the elements that hold up to 3 on
// each side of the first. One that holds costs what std::equal does. A
// message (tov::message) goes after the tolerance, or in its place.
namespace tov {

namespace detail {

// A closed list, which also steers overload resolution: a message or an element count passed as
// the third argument is none of these types, so the overloads taking a tolerance there drop out. A
// new tolerance type has to be added here to be accepted.
template <typename T>
concept ElementRule = std::is_same_v<T, Exact> || std::is_same_v<T, Ulps> ||
                      std::is_same_v<T, HalfUlps> || std::is_same_v<T, BFloat16Ulps> ||
                      std::is_same_v<T, Relative>;

// Tested on a const reference because the checks take their ranges that way; a type whose begin
// works only on a non-const object is refused. A bare pointer has no std::begin, which leaves
// calls with pointers and a count to the pointer overloads.
template <typename T>
concept ElementRange = requires(const T& range) {
  std::begin(range) != std::end(range);
  *std::begin(range);
};

template <typename Range>
std::size_t size_of(const Range& range) {
  // Without a usable std::size the elements are counted from begin to end, a walk over the whole
  // range for iterators without random access. That cost falls on passing checks too, since the
  // sizes are taken before the comparison.
  if constexpr (requires { std::size(range); }) {
    return static_cast<std::size_t>(std::size(range));
  } else {
    return static_cast<std::size_t>(std::distance(std::begin(range), std::end(range)));
  }
}

// Plain std::equal where an exact comparison of like numbers is plain ==,
// so that a comparison that holds costs no more than it.
template <typename How, typename LeftIterator, typename RightIterator>
[[gnu::always_inline]] inline bool elements_hold(How how, LeftIterator first, LeftIterator last,
                                                 RightIterator right) {
  using Left = typename std::iterator_traits<LeftIterator>::value_type;
  using Right = typename std::iterator_traits<RightIterator>::value_type;
  // Both value types must be the same: under plain == an int of -1 equals an unsigned 4294967295,
  // so mixed types go through element_holds instead. Neither branch knows where the right side
  // ends, so the caller must have made sure that it holds at least as many elements as the left.
  if constexpr (std::is_same_v<How, Exact> && std::is_same_v<Left, Right> &&
                std::is_arithmetic_v<Left>) {
    return std::equal(first, last, right);
  } else {
    return std::equal(first, last, right, [how](const auto& left, const auto& right_element) {
      return element_holds(how, left, right_element);
    });
  }
}

inline constexpr std::size_t shown_around = 3;

template <typename Iterator>
Iterator advanced(Iterator iterator, std::size_t by) {
  using Difference = typename std::iterator_traits<Iterator>::difference_type;
  return std::next(iterator, static_cast<Difference>(by));
}

// Finds the differences afresh, as the inlined test says only that there is one. Kept out of line
// so that the string building does not swell every call site.
template <OnFailure on_failure, typename How, typename LeftIterator, typename RightIterator>
[[gnu::noinline, gnu::cold]] void range_failed(How how, LeftIterator left, std::size_t left_size,
                                               RightIterator right, std::size_t right_size,
                                               FailureSite site) {
  ElementsFailure failure;
  failure.relation = relation_text(how);
  failure.sides = {{"sizes", "left " + std::to_string(left_size) + ", right " +
                                 std::to_string(right_size)}};
  if (left_size != right_size) failure.mismatch = "sizes";
  // The shorter size bounds every index read below. If one side is empty this is 0, both loops are
  // skipped, and the report has just the sizes.
  failure.compared = std::min(left_size, right_size);
  // Starts at an index no compared pair has, meaning no difference found yet. Sizes 3 and 5 with
  // an equal common part leave it at 3, and the surroundings are skipped.
  std::size_t first = failure.compared;
  LeftIterator left_element = left;
  RightIterator right_element = right;
  for (std::size_t index = 0; index < failure.compared; ++index, ++left_element, ++right_element) {
    if (element_holds(how, *left_element, *right_element)) continue;
    if (first == failure.compared) first = index;
    // Asked for each differing pair, including those past the last one shown; the answer only
    // decides whether this pair is printed.
    if (failure.counted()) {
      failure.show("[" + std::to_string(index) + "]", how, *left_element, *right_element);
    }
  }
  if (first < failure.compared) {
    // With the first difference at 1000 of 2304, the window runs from 997 up to but not including
    // 1004. With it at 1, the inner min makes the start 0, where subtracting 3 would wrap around.
    const std::size_t from = first - std::min(first, shown_around);
    const std::size_t to = std::min(failure.compared, first + shown_around + 1);
    // Starts over from the original iterators, as the loop above has moved the working pair to the
    // end of the common part.
    left_element = advanced(left, from);
    right_element = advanced(right, from);
    for (std::size_t index = from; index < to; ++index, ++left_element, ++right_element) {
      // Neighbours that differ are left out, so if 1001 differs as well as 1000, the list is 997,
      // 998, 999, 1002, 1003.
      if (index == first || !element_holds(how, *left_element, *right_element)) continue;
      if (!failure.around.empty()) failure.around += ", ";
      // One value stands for the pair; under a tolerance the right element may differ slightly
      // from it.
      failure.around += "[" + std::to_string(index) + "] " + element_text(how, *left_element);
    }
  }
  elements_failed(on_failure, failure, site);
}

template <OnFailure on_failure, typename How, typename LeftIterator, typename RightIterator>
[[gnu::always_inline]] inline void compare_elements(How how, LeftIterator left,
                                                    LeftIterator left_end, std::size_t left_size,
                                                    RightIterator right, std::size_t right_size,
                                                    FailureSite site) {
  // The size test must come first: with 5 elements on the left and 3 on the right, elements_hold
  // could read past the right end.
  if (left_size != right_size || !elements_hold(how, left, left_end, right))
      [[unlikely]] {
    range_failed<on_failure>(how, left, left_size, right, right_size, site);
  }
}

template <OnFailure on_failure, typename How, typename Left, typename Right>
[[gnu::always_inline]] inline void compare_ranges(How how, const Left& left, const Right& right,
                                                  FailureSite site) {
  compare_elements<on_failure>(how, std::begin(left), std::end(left), size_of(left),
                               std::begin(right), size_of(right), site);
}

}  // namespace detail

// The default type for How is needed because a template argument cannot be deduced from the
// default `{}`.
template <detail::ElementRange Left, detail::ElementRange Right, detail::ElementRule How = Exact>
[[gnu::always_inline]] inline void check_elements_equal(
    const Left& left, const Right& right, How how = {},
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ranges<detail::OnFailure::Stop>(how, left, right, location);
}

template <detail::ElementRange Left, detail::ElementRange Right, detail::ElementRule How>
[[gnu::always_inline]] inline void check_elements_equal(
    const Left& left, const Right& right, How how, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ranges<detail::OnFailure::Stop>(how, left, right, {location, message});
}

template <detail::ElementRange Left, detail::ElementRange Right>
[[gnu::always_inline]] inline void check_elements_equal(
    const Left& left, const Right& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ranges<detail::OnFailure::Stop>(Exact{}, left, right, {location, message});
}

// Returns nothing, so the caller is not told of a difference; code after it must not rely on the
// elements being equal.
template <detail::ElementRange Left, detail::ElementRange Right, detail::ElementRule How = Exact>
[[gnu::always_inline]] inline void expect_elements_equal(
    const Left& left, const Right& right, How how = {},
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ranges<detail::OnFailure::GoOn>(how, left, right, location);
}

template <detail::ElementRange Left, detail::ElementRange Right, detail::ElementRule How>
[[gnu::always_inline]] inline void expect_elements_equal(
    const Left& left, const Right& right, How how, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ranges<detail::OnFailure::GoOn>(how, left, right, {location, message});
}

template <detail::ElementRange Left, detail::ElementRange Right>
[[gnu::always_inline]] inline void expect_elements_equal(
    const Left& left, const Right& right, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_ranges<detail::OnFailure::GoOn>(Exact{}, left, right, {location, message});
}

// `count` elements from each pointer.
template <typename Left, typename Right, detail::ElementRule How = Exact>
[[gnu::always_inline]] inline void check_elements_equal(
    const Left* left, const Right* right, std::size_t count, How how = {},
    SourceLocation location = TOV_CURRENT_LOCATION) {
  // The count serves as both sizes, so the size test cannot fail here and both pointers must have
  // that many readable elements. A count of 0 holds without reading either.
  detail::compare_elements<detail::OnFailure::Stop>(how, left, left + count, count, right, count,
                                                    location);
}

template <typename Left, typename Right, detail::ElementRule How>
[[gnu::always_inline]] inline void check_elements_equal(
    const Left* left, const Right* right, std::size_t count, How how, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_elements<detail::OnFailure::Stop>(how, left, left + count, count, right, count,
                                                    {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void check_elements_equal(
    const Left* left, const Right* right, std::size_t count, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_elements<detail::OnFailure::Stop>(Exact{}, left, left + count, count, right,
                                                    count, {location, message});
}

template <typename Left, typename Right, detail::ElementRule How = Exact>
[[gnu::always_inline]] inline void expect_elements_equal(
    const Left* left, const Right* right, std::size_t count, How how = {},
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_elements<detail::OnFailure::GoOn>(how, left, left + count, count, right, count,
                                                    location);
}

template <typename Left, typename Right, detail::ElementRule How>
[[gnu::always_inline]] inline void expect_elements_equal(
    const Left* left, const Right* right, std::size_t count, How how, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_elements<detail::OnFailure::GoOn>(how, left, left + count, count, right, count,
                                                    {location, message});
}

template <typename Left, typename Right>
[[gnu::always_inline]] inline void expect_elements_equal(
    const Left* left, const Right* right, std::size_t count, detail::MessageRef message,
    SourceLocation location = TOV_CURRENT_LOCATION) {
  detail::compare_elements<detail::OnFailure::GoOn>(Exact{}, left, left + count, count, right,
                                                    count, {location, message});
}

}  // namespace tov
