/*
 * Turns an asserted expression into a small object that holds its operands, then tests that object
 * and reports a failure through the shared handler. The first operand becomes an Operand; a
 * comparison operator applied to it does the comparing at once and gives a Comparison, which
 * carries the result and both sides. check_expression and expect_expression take either object and
 * differ only in the OnFailure they pass to assert_that, which calls a cold failed overload when
 * the condition does not hold. Operands are held by reference throughout, so the split and its
 * assertion belong in one full expression, while temporaries are still alive.
 */
#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <string_view>
#include <type_traits>

#include "tov/detail/assertion_handler.hpp"
#include "tov/detail/comparison.hpp"
#include "tov/source_location.hpp"
#include "tov/value_text.hpp"

// How TOV_CHECK_THAT and TOV_EXPECT_THAT split an expression: `Start{} <=>`
// takes its first operand, and a comparison that follows keeps both sides,
// which the report shows.
namespace tov::detail {

namespace expression {

// "assertion failed: <text>" and the two values.
std::string failure_message(std::string_view text, const std::string& left,
                            const std::string& right);

// False for every type, yet dependent on a template parameter, so a static_assert on it fires only
// when the operator around it is instantiated. A plain false could be rejected without any use.
template <typename>
inline constexpr bool refused = false;

// An empty tag: it gives the overloaded <=> a left side of its own, so that operands of any type
// can follow.
struct Start {};

// The expression's first operand, or the whole expression.
template <typename T>
struct Operand {
  // Not a copy: it refers to the caller's operand, which must outlive this object.
  const T& value;
};

// What a comparison leaves behind instead of a bool, so that the values are still at hand when the
// failure is written.
template <typename Left, typename Right>
struct Comparison {
  bool holds;
  const Left& left;
  const Right& right;
};

// <=> binds tighter than the other comparisons but looser than arithmetic and shifts: in `Start{}
// <=> a + 1 < b`, value is `a + 1`, and `< b` then meets the Operand. Deducing T from a reference
// keeps an array's type and length, which text_of needs.
template <typename T>
Operand<T> operator<=>(Start, const T& value) {
  return {value};
}

template <comparison::Operation operation, typename Left, typename Right>
Comparison<Left, Right> compare(const Operand<Left>& left, const Right& right) {
  // Goes through holds, not the built-in operator, so integers compare by value: -1 < 1u holds
  // here, though the built-in < would convert -1 to a large unsigned number.
  return {comparison::holds<operation>(left.value, right), left.value, right};
}

template <typename Left, typename Right>
Comparison<Left, Right> operator==(const Operand<Left>& left, const Right& right) {
  return compare<comparison::Operation::Equal>(left, right);
}
template <typename Left, typename Right>
Comparison<Left, Right> operator!=(const Operand<Left>& left, const Right& right) {
  return compare<comparison::Operation::NotEqual>(left, right);
}
template <typename Left, typename Right>
Comparison<Left, Right> operator<(const Operand<Left>& left, const Right& right) {
  return compare<comparison::Operation::Less>(left, right);
}
template <typename Left, typename Right>
Comparison<Left, Right> operator<=(const Operand<Left>& left, const Right& right) {
  return compare<comparison::Operation::LessEqual>(left, right);
}
template <typename Left, typename Right>
Comparison<Left, Right> operator>(const Operand<Left>& left, const Right& right) {
  return compare<comparison::Operation::Greater>(left, right);
}
template <typename Left, typename Right>
Comparison<Left, Right> operator>=(const Operand<Left>& left, const Right& right) {
  return compare<comparison::Operation::GreaterEqual>(left, right);
}

// Keeps the && and || templates below to the split's own objects; unconstrained, they would accept
// any left side.
template <typename T>
struct is_split : std::false_type {};
template <typename T>
struct is_split<Operand<T>> : std::true_type {};
template <typename Left, typename Right>
struct is_split<Comparison<Left, Right>> : std::true_type {};

// What the split cannot show whole: refused with the reason.
template <typename Split, typename Right>
  requires is_split<Split>::value
void operator&&(const Split&, const Right&) {
  // && binds looser than comparisons, so `a == 1 && b == 2` arrives as a Comparison and a bool. In
  // parentheses the whole condition is evaluated first and becomes one Operand.
  static_assert(refused<Right>, "TOV_CHECK_THAT: put a condition with && in parentheses");
}
template <typename Split, typename Right>
  requires is_split<Split>::value
void operator||(const Split&, const Right&) {
  static_assert(refused<Right>, "TOV_CHECK_THAT: put a condition with || in parentheses");
}
template <typename Left, typename Right, typename Next>
void operator==(const Comparison<Left, Right>&, const Next&) {
  static_assert(refused<Next>, "TOV_CHECK_THAT: write chained comparisons apart");
}
template <typename Left, typename Right, typename Next>
void operator!=(const Comparison<Left, Right>&, const Next&) {
  static_assert(refused<Next>, "TOV_CHECK_THAT: write chained comparisons apart");
}
// `1 < x < 5` groups as `(1 < x) < 5`, so its second < has a Comparison on the left and lands
// here.
template <typename Left, typename Right, typename Next>
void operator<(const Comparison<Left, Right>&, const Next&) {
  static_assert(refused<Next>, "TOV_CHECK_THAT: write chained comparisons apart");
}
template <typename Left, typename Right, typename Next>
void operator<=(const Comparison<Left, Right>&, const Next&) {
  static_assert(refused<Next>, "TOV_CHECK_THAT: write chained comparisons apart");
}
template <typename Left, typename Right, typename Next>
void operator>(const Comparison<Left, Right>&, const Next&) {
  static_assert(refused<Next>, "TOV_CHECK_THAT: write chained comparisons apart");
}
template <typename Left, typename Right, typename Next>
void operator>=(const Comparison<Left, Right>&, const Next&) {
  static_assert(refused<Next>, "TOV_CHECK_THAT: write chained comparisons apart");
}

// The expression's failure, out of line and cold: both sides of a
// comparison, the text alone of anything else.
template <OnFailure on_failure, typename Left, typename Right>
[[gnu::noinline, gnu::cold]] void failed(const Comparison<Left, Right>& comparison,
                                         std::string_view text, FailureSite site) {
  // Unqualified, this finds the failure_message of this namespace, which takes the expression's
  // text; the one in comparison has the same parameter types but takes an operator's symbol.
  assertion_failed(on_failure,
                   failure_message(text, value_text(comparison.left), value_text(comparison.right)),
                   site);
}

template <OnFailure on_failure, typename T>
[[gnu::noinline, gnu::cold]] void failed(const Operand<T>&, std::string_view text,
                                         FailureSite site) {
  that_failed(on_failure, text, site);
}

template <OnFailure on_failure, typename Left, typename Right>
[[gnu::always_inline]] inline void assert_that(const Comparison<Left, Right>& comparison,
                                               std::string_view text, FailureSite site) {
  if (!comparison.holds) [[unlikely]]
    failed<on_failure>(comparison, text, site);
}

template <OnFailure on_failure, typename T>
[[gnu::always_inline]] inline void assert_that(const Operand<T>& operand, std::string_view text,
                                               FailureSite site) {
  // The explicit cast admits types whose conversion to bool is explicit, such as std::optional,
  // and makes ! act on a bool rather than on an operator! of the type.
  if (!static_cast<bool>(operand.value)) [[unlikely]]
    failed<on_failure>(operand, text, site);
}

}  // namespace expression

// The fronts behind TOV_CHECK_THAT and TOV_EXPECT_THAT, and their message
// forms.
template <typename Split>
[[gnu::always_inline]] inline void check_expression(const Split& split, std::string_view text,
                                                    FailureSite site) {
  expression::assert_that<OnFailure::Stop>(split, text, site);
}

template <typename Split>
[[gnu::always_inline]] inline void expect_expression(const Split& split, std::string_view text,
                                                     FailureSite site) {
  // Control can come back here after a failure, so code that follows must not rely on the
  // condition.
  expression::assert_that<OnFailure::GoOn>(split, text, site);
}

}  // namespace tov::detail
