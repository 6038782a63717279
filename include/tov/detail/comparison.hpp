#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tov/detail/assertion_handler.hpp"
#include "tov/source_location.hpp"
#include "tov/value_text.hpp"

// How two values compare for the assertions and the expression macros, and
// what a comparison that does not hold reports.
namespace tov::detail::comparison {

// "assertion `left <operation> right` failed" and the two values.
std::string failure_message(std::string_view operation, const std::string& left,
                            const std::string& right);

template <typename T>
concept Number = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                 !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                 !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

// A C string: a pointer to char, or an array of char (up to its first NUL).
template <typename T>
concept CText = std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>;

template <typename T>
std::string_view text_of(const T& value) {
  if constexpr (std::is_array_v<T>) {
    const std::string_view whole(value, std::extent_v<T>);
    return whole.substr(0, whole.find('\0'));
  } else {
    return value;
  }
}

enum class Operation { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

constexpr std::string_view symbol(Operation operation) {
  constexpr std::string_view symbols[] = {"==", "!=", "<", "<=", ">", ">="};
  return symbols[static_cast<int>(operation)];
}

// Whether `left <operation> right` holds, as the assertions compare.
template <Operation operation, typename Left, typename Right>
constexpr bool holds(const Left& left, const Right& right) {
  if constexpr (Number<Left> && Number<Right>) {
    if constexpr (operation == Operation::Equal) return std::cmp_equal(left, right);
    if constexpr (operation == Operation::NotEqual) return std::cmp_not_equal(left, right);
    if constexpr (operation == Operation::Less) return std::cmp_less(left, right);
    if constexpr (operation == Operation::LessEqual) return std::cmp_less_equal(left, right);
    if constexpr (operation == Operation::Greater) return std::cmp_greater(left, right);
    if constexpr (operation == Operation::GreaterEqual) return std::cmp_greater_equal(left, right);
  } else if constexpr (CText<Left> && CText<Right>) {
    // A null C string is no text: it equals only another null one.
    const void* left_address = left;
    const void* right_address = right;
    if (left_address == nullptr || right_address == nullptr) {
      return holds<operation>(left_address, right_address);
    }
    return holds<operation>(text_of(left), text_of(right));
  } else {
    if constexpr (operation == Operation::Equal) return left == right;
    if constexpr (operation == Operation::NotEqual) return left != right;
    if constexpr (operation == Operation::Less) return left < right;
    if constexpr (operation == Operation::LessEqual) return left <= right;
    if constexpr (operation == Operation::Greater) return left > right;
    if constexpr (operation == Operation::GreaterEqual) return left >= right;
  }
}

// The comparison's failure, out of line and cold.
template <OnFailure on_failure, Operation operation, typename Left, typename Right>
[[gnu::noinline, gnu::cold]] void comparison_failed(Passed<Left> left, Passed<Right> right,
                                                    FailureSite site) {
  assertion_failed(on_failure,
                   failure_message(symbol(operation), value_text(left), value_text(right)), site);
}

template <OnFailure on_failure, Operation operation, typename Left, typename Right>
[[gnu::always_inline]] inline void compare(const Left& left, const Right& right, FailureSite site) {
  if (!holds<operation>(left, right)) [[unlikely]] {
    comparison_failed<on_failure, operation, Left, Right>(left, right, site);
  }
}

}  // namespace tov::detail::comparison
