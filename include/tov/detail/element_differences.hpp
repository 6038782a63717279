#pragma once

#include "tov/language_version.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tov/detail/assertion_handler.hpp"
#include "tov/assertions.hpp"
#include "tov/float_tolerance.hpp"
#include "tov/value_text.hpp"

// What the element-by-element assertions (range_assertions.hpp,
// matrix_assertions.hpp) share: whether a pair of elements holds under a
// tolerance, how an element and a difference are shown, and the failure
// they report, made out of line once the elements are shown.
namespace tov::detail {

template <typename Left, typename Right>
bool element_holds(Exact, const Left& left, const Right& right) {
  return comparison::holds<comparison::Operation::Equal>(left, right);
}

template <typename T>
bool element_holds(Ulps how, T left, T right) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>,
                "tov::Ulps compares float or double elements");
  return within(ulps_apart(bits_of(left), bits_of(right), format_of<T>()), how.count);
}

inline bool element_holds(HalfUlps how, std::uint16_t left, std::uint16_t right) {
  return within(ulps_apart(left, right, half_format), how.count);
}

inline bool element_holds(BFloat16Ulps how, std::uint16_t left, std::uint16_t right) {
  return within(ulps_apart(left, right, bfloat16_format), how.count);
}

inline bool element_holds(Relative how, double left, double right) {
  return relatively_near(left, right, how.tolerance);
}

// "left == right", and the tolerance after it: "within 4 ULPs".
std::string relation_text(Exact);
std::string relation_text(Ulps how);
std::string relation_text(HalfUlps how);
std::string relation_text(BFloat16Ulps how);
std::string relation_text(Relative how);

// A 16-bit float as its bits and its value: 0x3c00 (1).
std::string half_text(std::uint16_t bits);
std::string bfloat16_text(std::uint16_t bits);

// After a difference, how far apart the pair is, when a count says it:
// " (5 ULPs apart)"; empty for a NaN, an infinity, or an exact comparison.
std::string ulps_note(std::uint64_t left, std::uint64_t right, FloatFormat format);

template <typename How, typename T>
std::string element_text(How, const T& value) {
  return value_text(value);
}

inline std::string element_text(HalfUlps, std::uint16_t bits) { return half_text(bits); }
inline std::string element_text(BFloat16Ulps, std::uint16_t bits) { return bfloat16_text(bits); }

template <typename How, typename Left, typename Right>
std::string difference_note(How, const Left&, const Right&) {
  return {};
}

template <typename T>
std::string difference_note(Ulps, T left, T right) {
  return ulps_note(bits_of(left), bits_of(right), format_of<T>());
}

inline std::string difference_note(HalfUlps, std::uint16_t left, std::uint16_t right) {
  return ulps_note(left, right, half_format);
}

inline std::string difference_note(BFloat16Ulps, std::uint16_t left, std::uint16_t right) {
  return ulps_note(left, right, bfloat16_format);
}

// An element-by-element failure, every text made: what the message says.
struct ElementsFailure {
  struct Shown {
    std::string where;  // "[1000]", "(3, 7)"
    std::string text;   // "left 1000, right -1"
  };
  static constexpr std::size_t shown_limit = 8;

  std::string relation;  // "left == right within 4 ULPs"
  // The sizes or shapes of both sides, a line each: {"sizes", "left 4, right 4"}.
  std::vector<std::pair<std::string, std::string>> sides;
  // The sides do not match: the sizes or shapes (the word).
  std::string_view mismatch;
  std::size_t compared = 0;
  std::size_t differing = 0;
  std::vector<Shown> shown;  // the first differences, at most shown_limit
  std::string around;        // equal elements beside the first difference, or empty

  // Counts a difference; true when it is one to show.
  bool counted() { return ++differing <= shown_limit; }

  template <typename How, typename Left, typename Right>
  void show(std::string where, How how, const Left& left, const Right& right) {
    shown.push_back({std::move(where), "left " + element_text(how, left) + ", right " +
                                           element_text(how, right) +
                                           difference_note(how, left, right)});
  }
};

//   assertion `left == right` failed for 3 of 2304 elements
//    sizes: left 2304, right 2304
//   [1000]: left 1000, right -1
//   ...
//   around: [997] 997, [998] 998, [999] 999, [1001] 1001
std::string elements_message(const ElementsFailure& failure);

[[gnu::cold]] void elements_failed(OnFailure on_failure, const ElementsFailure& failure,
                                   FailureSite site);

}  // namespace tov::detail
