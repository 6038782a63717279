// The element-by-element and floating-point assertions: the tolerances'
// rules, one table run through every form (one pair, a range, a matrix),
// and the failure texts, each raised at its call.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "blocked_data/blocked_assertions.hpp"
#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/pack.hpp"
#include "support/expectation_record.hpp"
#include "support/failure_capture.hpp"
#include "support/source_text.hpp"
#include "tov/float_assertions.hpp"
#include "tov/matrix_assertions.hpp"
#include "tov/range_assertions.hpp"

namespace {

using tov::testing::failure_raised_by;
using tov::testing::recorded_by;

// Must stay the path of the file that holds the calls: expect_texts passes it to call_location and
// compares the result with the location in the failure. Moving the file means changing this
// string.
const std::string this_file = "tests/unit/element_assertions_test.cpp";

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// The largest count a tolerance can carry. Rows that use it expect a failure, which shows that no
// count at all makes such a pair equal. It fits a double exactly, so keeping it in Rule::allowed
// loses nothing.
constexpr std::uint32_t any_count = std::numeric_limits<std::uint32_t>::max();

// Picks the assertion that runs and how the values of a Rule are read; every_form has one case for
// each.
enum class Kind { FloatUlps, DoubleUlps, HalfUlps, BFloat16Ulps, Relative };

// One rule: a pair of values (the 16-bit kinds as their bits), the count or
// the relative tolerance, and whether the pair counts as equal.
struct Rule {
  // Shown as the trace when a form disagrees with the row.
  std::string what;
  Kind kind;
  // A double holds each float and each 16-bit pattern exactly, so one field type serves the whole
  // table. For the 16-bit kinds 0x3c00 is stored as the number 15360, not as the 1.0 those bits
  // mean as a half.
  double left;
  double right;
  // A whole number of ULPs for the four ULP kinds, a fraction for Relative.
  double allowed;
  bool holds;
};

// Moves the value up by whole ULPs: five steps from 1.0f give 1 + 5 * 2^-23, printed as 1.0000006.
// With zero or fewer steps the value comes back unchanged.
float step_up(float value, int steps) {
  for (int step = 0; step < steps; ++step) {
    // Both arguments have to be float. With a double as the target the double overload would be
    // chosen, whose steps are far smaller and would be lost in the conversion back to float.
    value = std::nextafter(value, std::numeric_limits<float>::infinity());
  }
  return value;
}

// Built once, on the first call, and handed out by reference, which stays valid because the table
// is static.
const std::vector<Rule>& rules() {
  using F = std::numeric_limits<float>;
  using D = std::numeric_limits<double>;
  // Rows come in pairs around a limit where they can: the same values hold at one count and fail
  // one below it. The smallest positive and negative subnormals are 2 apart, one step to zero and
  // one beyond it, as +0 and -0 count as a single point. The largest finite value and infinity are
  // neighbours in their bits, 0x7bff and 0x7c00 for a half, and still must not match under
  // any_count.
  static const std::vector<Rule> table{
      {"a NaN is not itself", Kind::FloatUlps, nan, nan, any_count, false},
      {"a NaN is no number", Kind::FloatUlps, nan, 1.0, any_count, false},
      {"+0 is -0", Kind::FloatUlps, 0.0, -0.0, 0, true},
      {"an infinity is itself", Kind::FloatUlps, infinity, infinity, 0, true},
      {"an infinity is not the other", Kind::FloatUlps, infinity, -infinity, any_count, false},
      {"the largest finite is within no count of infinity", Kind::FloatUlps, F::max(), infinity,
       any_count, false},
      {"one step is 1 ULP", Kind::FloatUlps, 1.0, step_up(1.0f, 1), 1, true},
      {"five steps are past 4", Kind::FloatUlps, 1.0, step_up(1.0f, 5), 4, false},
      {"subnormals count across zero", Kind::FloatUlps, F::denorm_min(), -F::denorm_min(), 2,
       true},
      {"the smallest subnormals are 2 apart", Kind::FloatUlps, F::denorm_min(), -F::denorm_min(),
       1, false},
      {"the smallest normal is 1 from the largest subnormal", Kind::FloatUlps, F::min(),
       std::nextafter(F::min(), 0.0f), 1, true},
      {"a double NaN is not itself", Kind::DoubleUlps, nan, nan, any_count, false},
      {"double +0 is -0", Kind::DoubleUlps, -0.0, 0.0, 0, true},
      {"double largest finite is within no count of infinity", Kind::DoubleUlps, D::max(),
       infinity, any_count, false},
      {"double subnormals count across zero", Kind::DoubleUlps, -D::denorm_min(),
       D::denorm_min(), 2, true},
      {"double subnormals 2 apart", Kind::DoubleUlps, -D::denorm_min(), D::denorm_min(), 1,
       false},
      {"the largest of either sign are far apart", Kind::DoubleUlps, D::max(), -D::max(),
       any_count, false},
      {"double one step", Kind::DoubleUlps, 1.0, std::nextafter(1.0, 2.0), 1, true},
      {"a half NaN is not itself", Kind::HalfUlps, 0x7e00, 0x7e00, any_count, false},
      {"half +0 is -0", Kind::HalfUlps, 0x0000, 0x8000, 0, true},
      {"a half infinity is itself", Kind::HalfUlps, 0x7c00, 0x7c00, 0, true},
      {"half 65504 is within no count of infinity", Kind::HalfUlps, 0x7bff, 0x7c00, any_count,
       false},
      {"half subnormals count across zero", Kind::HalfUlps, 0x0001, 0x8001, 2, true},
      {"half subnormals 2 apart", Kind::HalfUlps, 0x0001, 0x8001, 1, false},
      {"half 4 steps", Kind::HalfUlps, 0x3c00, 0x3c04, 4, true},
      {"half 5 steps", Kind::HalfUlps, 0x3c00, 0x3c05, 4, false},
      {"a bfloat16 NaN is not itself", Kind::BFloat16Ulps, 0x7fc0, 0x7fc0, any_count, false},
      {"bfloat16 +0 is -0", Kind::BFloat16Ulps, 0x8000, 0x0000, 0, true},
      {"a bfloat16 infinity is itself", Kind::BFloat16Ulps, 0xff80, 0xff80, 0, true},
      {"bfloat16 largest finite is within no count of infinity", Kind::BFloat16Ulps, 0x7f7f,
       0x7f80, any_count, false},
      {"bfloat16 subnormals count across zero", Kind::BFloat16Ulps, 0x8001, 0x0001, 2, true},
      {"bfloat16 subnormals 2 apart", Kind::BFloat16Ulps, 0x8001, 0x0001, 1, false},
      {"bfloat16 4 steps", Kind::BFloat16Ulps, 0x3f84, 0x3f80, 4, true},
      {"a NaN is not itself, relatively", Kind::Relative, nan, nan, 1.0, false},
      {"two zeros are equal under no tolerance", Kind::Relative, 0.0, -0.0, 0.0, true},
      {"an infinity is itself, relatively", Kind::Relative, infinity, infinity, 0.0, true},
      {"an infinity is no finite value under any tolerance", Kind::Relative, infinity, D::max(),
       1e300, false},
      {"an infinity is not the other, relatively", Kind::Relative, infinity, -infinity, 1e300,
       false},
      {"relative to the larger magnitude", Kind::Relative, 1.0, 2.0, 0.5, true},
      {"relative to the larger magnitude, either side", Kind::Relative, 2.0, 1.0, 0.5, true},
      {"past the tolerance", Kind::Relative, 1.0, 2.0, 0.49, false},
      {"within a small tolerance", Kind::Relative, 1000.0, 1000.5, 1e-3, true},
  };
  return table;
}

// Whether each form holds for the rule's pair: alone, inside a range of
// equal elements, and as a 1 x 3 matrix.
template <typename T, typename How>
std::array<bool, 3> element_forms(T left, T right, How how) {
  // The neighbours are equal, so the pair in the middle alone decides the outcome. For the 16-bit
  // kinds T{1} is the bit pattern 1, a tiny subnormal, which serves as well because it only meets
  // itself.
  const std::array<T, 3> lefts{T{1}, left, T{1}};
  const std::array<T, 3> rights{T{1}, right, T{1}};
  return {!failure_raised_by([&] { tov::check_elements_equal(lefts, rights, how); }),
          !failure_raised_by([&] {
            // The two sides differ in layout on purpose. With a single row, row-major and
            // column-major order place the three elements alike, so both arrays can be used as
            // they are and the comparison still has to cope with mixed layouts.
            tov::check_matrix_equal(tov::row_major(lefts.data(), 1, 3),
                                    tov::column_major(rights.data(), 1, 3), how);
          }),
          !failure_raised_by([&] {
            // The overload for two pointers and a count, which gets the length from the caller.
            tov::check_elements_equal(lefts.data(), rights.data(), lefts.size(), how);
          })};
}

// Runs one row through the four call forms and tells which of them accepted the pair. The order of
// the result is one pair, range, matrix, pointers with a count; the test reads it by index, so
// both places must change together.
std::array<bool, 4> every_form(const Rule& rule) {
  // An assertion holds when running it raises no failure.
  const auto holds = [](const std::function<void()>& assertion) {
    return !failure_raised_by(assertion);
  };
  const auto count = static_cast<std::uint32_t>(rule.allowed);
  const auto left_bits = static_cast<std::uint16_t>(rule.left);
  const auto right_bits = static_cast<std::uint16_t>(rule.right);
  // Both results start as false, so a Kind without a case below would make the rows that are meant
  // to hold fail instead of passing unnoticed.
  bool one = false;
  std::array<bool, 3> elements{};
  switch (rule.kind) {
    case Kind::FloatUlps: {
      // The values are narrowed first because the argument type decides the size of a ULP: one
      // float step above 1 is 2^29 double steps. Values that began as floats survive the way
      // through double unchanged, signed zeros and subnormals included.
      const auto left = static_cast<float>(rule.left);
      const auto right = static_cast<float>(rule.right);
      one = holds([&] { tov::check_ulp(left, right, count); });
      elements = element_forms(left, right, tov::Ulps{count});
      break;
    }
    case Kind::DoubleUlps:
      one = holds([&] { tov::check_ulp(rule.left, rule.right, count); });
      elements = element_forms(rule.left, rule.right, tov::Ulps{count});
      break;
    // Halves and bfloat16 values both travel as uint16_t, so the assertion's name or the tolerance
    // type is what says how to read the bits. 0x7c00 is infinity as a half but a finite number as
    // a bfloat16; mixing up the two cases would compile without complaint.
    case Kind::HalfUlps:
      one = holds([&] { tov::check_half_ulp(left_bits, right_bits, count); });
      elements = element_forms(left_bits, right_bits, tov::HalfUlps{count});
      break;
    case Kind::BFloat16Ulps:
      one = holds([&] { tov::check_bfloat16_ulp(left_bits, right_bits, count); });
      elements = element_forms(left_bits, right_bits, tov::BFloat16Ulps{count});
      break;
    // The allowed difference is the tolerance times the larger magnitude. For 1 and 2 under 0.5
    // that is 0.5 * 2 = 1, which the difference of 1 just meets; under 0.49 it is 0.98 and the
    // pair fails. Swapping the sides changes nothing.
    case Kind::Relative:
      one = holds([&] { tov::check_relative(rule.left, rule.right, rule.allowed); });
      elements = element_forms(rule.left, rule.right, tov::Relative{rule.allowed});
      break;
  }
  // element_forms already returns range, matrix, pointers in this order; the single pair goes in
  // front.
  return {one, elements[0], elements[1], elements[2]};
}

TEST(FloatingPoint, EveryRuleHoldsAlikeForOnePairARangeAndAMatrix) {
  for (const Rule& rule : rules()) {
    // Many rows share the same expected verdict, so the trace is needed to tell which rule broke.
    SCOPED_TRACE(rule.what);
    const std::array<bool, 4> forms = every_form(rule);
    // The forms are checked one by one with EXPECT, so a failure shows which of them departs from
    // the rule while the others are still reported.
    EXPECT_EQ(forms[0], rule.holds) << "one pair";
    EXPECT_EQ(forms[1], rule.holds) << "a range";
    EXPECT_EQ(forms[2], rule.holds) << "a matrix";
    EXPECT_EQ(forms[3], rule.holds) << "two pointers and a count";
  }
}

TEST(FloatingPoint, UlpsAreFourUnlessGiven) {
  // Four and five steps lie on either side of the default, so a default of 3 or of 5 would both be
  // noticed.
  const float four_up = step_up(1.0f, 4);
  const float five_up = step_up(1.0f, 5);
  EXPECT_FALSE(failure_raised_by([&] { tov::check_ulp(1.0f, four_up); }));
  EXPECT_TRUE(failure_raised_by([&] { tov::check_ulp(1.0f, five_up); }));
  EXPECT_FALSE(failure_raised_by([] { tov::check_half_ulp(0x3c00, 0x3c04); }));
  EXPECT_TRUE(failure_raised_by([] { tov::check_bfloat16_ulp(0x3f80, 0x3f85); }));
  const std::vector<float> ones(3, 1.0f);
  // The accepted limit has to apply per element: two elements that are each 4 ULPs off do not add
  // up to a failure.
  const std::vector<float> close{four_up, 1.0f, four_up};
  EXPECT_FALSE(failure_raised_by([&] { tov::check_elements_equal(ones, close, tov::Ulps{}); }));
  // The tolerance types carry the same default as the calls for one pair, so the forms agree when
  // no count is named.
  EXPECT_EQ(tov::Ulps{}.count, 4u);
  EXPECT_EQ(tov::HalfUlps{}.count, 4u);
  EXPECT_EQ(tov::BFloat16Ulps{}.count, 4u);
}

// A call that must fail, with the text and the place its failure has to show.
struct TextCase {
  std::function<void()> assertion;
  std::string call;  // the text of the call, to find its location
  // The complete text, line breaks and padding included.
  std::string message;
};

// Runs each case and compares both the message and the location. The location must be that of the
// call written in the test, not of a line inside the assertion's own code.
void expect_texts(const std::vector<TextCase>& cases) {
  for (const TextCase& each : cases) {
    SCOPED_TRACE(each.call);
    const auto failure = failure_raised_by(each.assertion);
    // The lines below dereference the failure, so a case that raises nothing has to stop here.
    // ASSERT leaves this function only: later cases of the table are skipped, while the calling
    // test goes on.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, each.message);
    EXPECT_EQ(failure->location, tov::testing::call_location(this_file, each.call));
  }
}

// Each element equals its index, which makes the expected texts easy to check by eye: [997] must
// show 997.
std::vector<int> counting(std::size_t count) {
  std::vector<int> values(count);
  for (std::size_t index = 0; index < count; ++index) values[index] = static_cast<int>(index);
  return values;
}

TEST(ElementAssertions, RangeFailuresNameSizesCountDifferencesAndTheEqualElementsAround) {
  const std::vector<int> found = counting(2304);
  std::vector<int> one_wrong = found;
  // One difference far from both ends, so the list of equal neighbours is complete: three before
  // it, 997 to 999, and three after it, 1001 to 1003.
  one_wrong[1000] = -1;
  const std::vector<int> twenty = counting(20);
  std::vector<int> many_wrong = twenty;
  // Twelve places, of which eight are listed and 4 are counted as not shown. The neighbours are
  // those of the first difference, index 2: the window from 0 to 5 leaves out 2, 3 and 5, which
  // differ, and keeps 0, 1 and 4. Index 0 is not in the list, since writing 0 there would change
  // nothing.
  for (const std::size_t index : {2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u}) {
    many_wrong[index] = 0;
  }
  const std::vector<int> three{1, 2, 3};
  // Vectors of long against int: the element types of the two sides need not match. This one
  // differs in size and also at index 1.
  const std::vector<long> two{1, 5};
  // Agrees with the first two elements of `three`, so the size is the sole fault and the message
  // has no line on differences or neighbours.
  const std::vector<long> prefix{1, 2};
  // Used through its pointer with a count of 2, so the third element is not compared and the
  // message gives both sizes as 2.
  const std::array<unsigned, 3> unsigned_three{1, 2, 3};
  // Labels are right-aligned to the longest one in the message. Next to "around" or "[1000]",
  // "sizes" gets two leading spaces; where it is the longest label, as for `prefix`, it gets one.
  // A longer label therefore shifts the other lines too.
  expect_texts({
      {[&] { tov::check_elements_equal(found, one_wrong); },
       "tov::check_elements_equal(found, one_wrong)",
       "assertion `left == right` failed for 1 of 2304 elements\n"
       "  sizes: left 2304, right 2304\n"
       " [1000]: left 1000, right -1\n"
       " around: [997] 997, [998] 998, [999] 999, [1001] 1001, [1002] 1002, [1003] 1003"},
      // Eight shown; the window stops at the ends and leaves out what differs.
      {[&] { tov::check_elements_equal(twenty, many_wrong); },
       "tov::check_elements_equal(twenty, many_wrong)",
       "assertion `left == right` failed for 12 of 20 elements\n"
       "  sizes: left 20, right 20\n"
       "    [2]: left 2, right 0\n    [3]: left 3, right 0\n    [5]: left 5, right 0\n"
       "    [6]: left 6, right 0\n    [7]: left 7, right 0\n    [8]: left 8, right 0\n"
       "    [9]: left 9, right 0\n   [10]: left 10, right 0\n"
       "   more: 4 differences not shown\n"
       " around: [0] 0, [1] 1, [4] 4"},
      // Different sizes fail; the common part is compared all the same.
      {[&] { tov::check_elements_equal(three, two); }, "tov::check_elements_equal(three, two)",
       "assertion `left == right` failed: the sizes differ\n"
       "  sizes: left 3, right 2\n"
       " differ: 1 of the first 2 elements\n"
       "    [1]: left 2, right 5\n"
       " around: [0] 1"},
      {[&] { tov::check_elements_equal(three, prefix); },
       "tov::check_elements_equal(three, prefix)",
       "assertion `left == right` failed: the sizes differ\n sizes: left 3, right 2"},
      // Integers by value, whatever their signedness.
      {[&] { tov::check_elements_equal(unsigned_three.data(), two.data(), 2); },
       "tov::check_elements_equal(unsigned_three.data()",
       "assertion `left == right` failed for 1 of 2 elements\n"
       "  sizes: left 2, right 2\n"
       "    [1]: left 2, right 5\n"
       " around: [0] 1"},
  });
}

TEST(ElementAssertions, MatrixFailuresNameShapesAndDifferencesByRowAndColumnInTheirOrder) {
  std::vector<float> product(64 * 64);
  for (std::size_t index = 0; index < product.size(); ++index) {
    // Gives values that follow from the position: (10, 3) is index 643, and 643 % 7 = 6, the left
    // value in the expected text. (63, 63) is index 4095, a multiple of 7, hence 0.
    product[index] = static_cast<float>(index % 7);
  }
  std::vector<float> expected = product;
  // Written as row * 64 + column, so that the pair in the message can be read off directly.
  expected[0 * 64 + 5] = 9.0f;
  expected[10 * 64 + 3] = 9.0f;
  // One float step above 0 is the smallest subnormal, printed as 1e-45. No tolerance is given, so
  // even this must be reported.
  expected[63 * 64 + 63] = std::nextafter(product[63 * 64 + 63], 9.0f);
  // 2 x 3, column-major with a leading dimension of 4 (two gaps), against
  // the same values row-major with differences at (0, 1) and (1, 0).
  const std::vector<int> by_columns{1, 4, -7, -7, 2, 5, -7, -7, 3, 6};
  // Rows are {1, 0, 3} and {0, 5, 6}. The listing follows the column-major left side, so (1, 0)
  // comes before (0, 1), although row order would put them the other way round. The -7 fillers in
  // by_columns lie between the columns and must not show up.
  const std::vector<int> by_rows{1, 0, 3, 0, 5, 6};
  expect_texts({
      {[&] {
         // The text used to find this call spans the line break with the exact indentation, so
         // reformatting the call means changing that string as well.
         tov::check_matrix_equal(tov::row_major(product.data(), 64, 64),
                                 tov::row_major(expected.data(), 64, 64));
       },
       "tov::check_matrix_equal(tov::row_major(product.data(), 64, 64),\n"
       "                                 tov::row_major(expected.data(), 64, 64));",
       "assertion `left == right` failed for 3 of 4096 elements\n"
       "     left: 64 x 64, row-major, leading dimension 64\n"
       "    right: 64 x 64, row-major, leading dimension 64\n"
       "   (0, 5): left 5, right 9\n"
       "  (10, 3): left 6, right 9\n"
       " (63, 63): left 0, right 1e-45"},
      {[&] {
         tov::check_matrix_equal(tov::column_major(by_columns.data(), 2, 3, 4),
                                 tov::row_major(by_rows.data(), 2, 3));
       },
       "tov::check_matrix_equal(tov::column_major(by_columns.data(), 2, 3, 4)",
       "assertion `left == right` failed for 2 of 6 elements\n"
       "   left: 2 x 3, column-major, leading dimension 4\n"
       "  right: 2 x 3, row-major, leading dimension 3\n"
       " (1, 0): left 4, right 0\n"
       " (0, 1): left 2, right 0"},
      {[&] {
         // Both views start at the same data and cover the same six values, so the shapes are the
         // only difference. The failure then names the shapes and lists no elements.
         tov::check_matrix_equal(tov::row_major(product.data(), 2, 3),
                                 tov::row_major(product.data(), 3, 2), tov::Ulps{});
       },
       "tov::check_matrix_equal(tov::row_major(product.data(), 2, 3),\n"
       "                                 tov::row_major(product.data(), 3, 2), tov::Ulps{});",
       "assertion `left == right within 4 ULPs` failed: the shapes differ\n"
       "  left: 2 x 3, row-major, leading dimension 3\n"
       " right: 3 x 2, row-major, leading dimension 2"},
  });
}

TEST(FloatingPoint, FailuresShowTheValuesTheTolerancesAndHowFarApart) {
  // The NaN stands in the same place on both sides and still has to be reported, since a NaN
  // equals nothing.
  const std::vector<double> found{1.0, 2.0, nan, 4.0};
  // Two steps above 2.0, one more than the Ulps{1} used below allows; the message gives the
  // distance as 2 ULPs.
  const std::vector<double> wanted{1.0, std::nextafter(std::nextafter(2.0, 3.0), 3.0), nan, 4.0};
  // 0x7bff is the largest finite half, 65504, and 0x7c00 on the other side is infinity.
  const std::vector<std::uint16_t> halves{0x3c00, 0x7bff};
  const std::vector<std::uint16_t> other_halves{0x3c00, 0x7c00};
  // A distance is shown only between finite values: with a NaN or an infinity the "apart",
  // "difference" and "allowed" lines are left out. The unit is singular for 1 alone, so a count of
  // 0 reads "0 ULPs". For the halves, 0x3c08 is 1 + 8/1024 = 1.0078125. In the relative case the
  // allowed difference is 0.25 * 2 = 0.5.
  expect_texts({
      {[] { tov::check_ulp(1.0f, step_up(1.0f, 5)); }, "tov::check_ulp(1.0f, step_up(1.0f, 5))",
       "assertion `left == right within 4 ULPs` failed\n  left: 1\n right: 1.0000006\n"
       " apart: 5 ULPs"},
      {[] { tov::check_ulp(nan, nan, 1); }, "tov::check_ulp(nan, nan, 1)",
       "assertion `left == right within 1 ULP` failed\n  left: nan\n right: nan"},
      {[] { tov::check_half_ulp(0x3c00, 0x3c08); }, "tov::check_half_ulp(0x3c00, 0x3c08)",
       "assertion `left == right within 4 ULPs of IEEE half` failed\n"
       "  left: 0x3c00 (1)\n right: 0x3c08 (1.0078125)\n apart: 8 ULPs"},
      {[] { tov::check_bfloat16_ulp(0x7f7f, 0x7f80, 0); }, "tov::check_bfloat16_ulp(0x7f7f",
       "assertion `left == right within 0 ULPs of bfloat16` failed\n"
       "  left: 0x7f7f (3.3895314e+38)\n right: 0x7f80 (inf)"},
      {[] { tov::check_relative(1.0, 2.0, 0.25); }, "tov::check_relative(1.0, 2.0, 0.25)",
       "assertion `left == right within relative 0.25` failed\n"
       "       left: 1\n      right: 2\n difference: 1\n    allowed: 0.5"},
      {[] { tov::check_relative(infinity, 1.0, 0.25); }, "tov::check_relative(infinity",
       "assertion `left == right within relative 0.25` failed\n  left: inf\n right: 1"},
      {[&] { tov::check_elements_equal(found, wanted, tov::Ulps{1}); },
       "tov::check_elements_equal(found, wanted, tov::Ulps{1})",
       "assertion `left == right within 1 ULP` failed for 2 of 4 elements\n"
       "  sizes: left 4, right 4\n"
       "    [1]: left 2, right 2.000000000000001 (2 ULPs apart)\n"
       "    [2]: left nan, right nan\n"
       " around: [0] 1, [3] 4"},
      {[&] { tov::check_elements_equal(halves, other_halves, tov::HalfUlps{}); },
       "tov::check_elements_equal(halves, other_halves, tov::HalfUlps{})",
       "assertion `left == right within 4 ULPs of IEEE half` failed for 1 of 2 elements\n"
       "  sizes: left 2, right 2\n"
       "    [1]: left 0x7bff (65504), right 0x7c00 (inf)\n"
       " around: [0] 0x3c00 (1)"},
  });
}

// A buffer of the shape in its layout, element i of the matrix i + 1.
std::vector<float> packed_counting(const blocked_data::Shape& shape) {
  std::vector<float> matrix(shape.elements());
  for (std::size_t index = 0; index < matrix.size(); ++index) {
    // Counting from 1 keeps 0 out of the matrix, so a 0 in the packed buffer marks a padding
    // place. The test on padding relies on this to find one.
    matrix[index] = static_cast<float>(index + 1);
  }
  // Sized by the layout and not by the matrix, as padding can make the buffer larger. It starts
  // out filled with zeros.
  std::vector<float> packed(blocked_data::packed_size(shape.layout, shape.rows, shape.columns));
  const auto packing = blocked_data::pack<float>(
      shape.layout, blocked_data::row_major(shape.rows, shape.columns), matrix, packed);
  // Packing can fail for a shape, and a buffer left at zeros would make the comparisons below
  // meaningless.
  EXPECT_TRUE(packing.has_value());
  return packed;
}

TEST(BlockedAssertions, BuffersCompareAsTheMatricesTheyHoldNamedThroughTheLayout) {
  using blocked_data::BlockLayout;
  const blocked_data::Shape shape{BlockLayout::AmpB16x16, 32, 32};
  const std::vector<float> packed = packed_counting(shape);
  std::vector<float> wrong = packed;
  // Buffer order is not matrix order: both differences come row by row.
  for (const std::uint16_t linear : {std::uint16_t{700}, std::uint16_t{3}}) {
    // -1 is not among the packed values 1 to 1024, so both places are sure to differ.
    wrong[linear] = -1.0f;
  }
  // Pins the mapping that the expected text rests on. Buffer place 3 is row 3, column 0, whose
  // value is 3 * 32 + 0 + 1 = 97; place 700 is row 12, column 29, with 12 * 32 + 29 + 1 = 414.
  // Those are the left values in the message.
  EXPECT_EQ(blocked_data::block_coordinates(shape.layout, 32, 32, 3),
            (blocked_data::Coordinates{3, 0}));
  EXPECT_EQ(blocked_data::block_coordinates(shape.layout, 32, 32, 700),
            (blocked_data::Coordinates{12, 29}));
  // 10 columns in panels of 8: the buffer's padding columns 10 to 15 hold
  // anything without a failure.
  const blocked_data::Shape padded{BlockLayout::AmpA8, 4, 10};
  const std::vector<float> padded_packed = packed_counting(padded);
  std::vector<float> other_padding = padded_packed;
  // The 40 matrix values are 1 to 40, so a 0 can only be padding. The search begins after as many
  // places as there are matrix elements.
  const auto padding = std::find(other_padding.begin() + 40, other_padding.end(), 0.0f);
  // Must stop the test if no padding was found, because the next statement writes through the
  // iterator.
  ASSERT_NE(padding, other_padding.end());
  *padding = 5.0f;
  // The buffers differ in one place, but not as matrices: the comparison goes by matrix elements
  // and does not look at padding.
  EXPECT_FALSE(failure_raised_by(
      [&] { blocked_data::check_blocked_equal(padded, padded_packed, other_padding); }));
  EXPECT_FALSE(failure_raised_by(
      [&] { blocked_data::check_blocked_equal(shape, packed, packed, tov::Ulps{0}); }));
  // One element short of the 1024 the shape needs. The failure reports the sizes and compares no
  // elements.
  const std::vector<float> short_buffer(packed.begin(), packed.end() - 1);
  // 512 * 256 = 131072 elements, twice the 65536 that the mapping can address. The buffer is
  // compared with itself below, so the refusal comes from the shape alone and not from a
  // difference.
  const blocked_data::Shape too_large{BlockLayout::AmpC16, 512, 256};
  const std::vector<float> large(blocked_data::packed_size(too_large.layout, 512, 256));
  expect_texts({
      {[&] { blocked_data::check_blocked_equal(shape, packed, wrong); },
       "blocked_data::check_blocked_equal(shape, packed, wrong)",
       "assertion `left == right` failed for 2 of 1024 elements\n"
       "     left: 32 x 32 in AmpB16x16, 1024 elements\n"
       "    right: 32 x 32 in AmpB16x16, 1024 elements\n"
       "   (3, 0): left 97, right -1\n"
       " (12, 29): left 414, right -1"},
      {[&] { blocked_data::check_blocked_equal(shape, packed, short_buffer); },
       "blocked_data::check_blocked_equal(shape, packed, short_buffer)",
       "assertion `left == right` failed: the sizes differ\n"
       "  left: 32 x 32 in AmpB16x16, 1024 elements\n"
       " right: 32 x 32 in AmpB16x16, 1023 elements"},
      {[&] { blocked_data::check_blocked_equal(too_large, large, large); },
       "blocked_data::check_blocked_equal(too_large, large, large)",
       "assertion failed: no blocked buffer of 512 x 256 in AmpC16 can be compared: the "
       "layouts' mapping addresses 65536 elements, this one needs 131072"},
  });
}

// Each check_ form raises what its expect_ form records, and the expect_
// form goes on.
TEST(ElementAssertions, EachExpectFormRecordsWhatItsCheckFormRaises) {
  // Both members make the same call in its two forms, so the messages can be compared without
  // writing them out.
  struct Pair {
    std::function<void()> check;
    std::function<void()> expect;
  };
  const std::vector<int> left{1, 2, 3};
  const std::vector<int> right{1, 2, 4};
  const tov::MatrixView<int> by_columns = tov::column_major(right.data(), 1, 3);
  const std::vector<float> packed = packed_counting({blocked_data::BlockLayout::AmpA8, 8, 8});
  std::vector<float> wrong = packed;
  // The buffer holds the whole numbers from 1 to 64, so 0.5 differs wherever place 9 lies in the
  // matrix; 8 columns fill a panel of 8, which leaves no padding for it to fall into.
  wrong[9] = 0.5f;
  const blocked_data::Shape shape{blocked_data::BlockLayout::AmpA8, 8, 8};
  // Each pair is chosen to fail. Under Relative{0.1} the elements 3 and 4 differ by 1 where 0.4 is
  // allowed; the bit patterns 1 and 9 are 8 ULPs apart where the default allows 4.
  const std::vector<Pair> pairs{
      {[&] { tov::check_elements_equal(left, right); },
       [&] { tov::expect_elements_equal(left, right); }},
      {[&] { tov::check_elements_equal(left.data(), right.data(), 3, tov::Relative{0.1}); },
       [&] { tov::expect_elements_equal(left.data(), right.data(), 3, tov::Relative{0.1}); }},
      {[&] { tov::check_matrix_equal(tov::row_major(left.data(), 1, 3), by_columns); },
       [&] { tov::expect_matrix_equal(tov::row_major(left.data(), 1, 3), by_columns); }},
      {[] { tov::check_ulp(1.0, 2.0); }, [] { tov::expect_ulp(1.0, 2.0); }},
      {[] { tov::check_half_ulp(1, 9); }, [] { tov::expect_half_ulp(1, 9); }},
      {[] { tov::check_bfloat16_ulp(1, 9); }, [] { tov::expect_bfloat16_ulp(1, 9); }},
      {[] { tov::check_relative(1.0, 2.0, 0.1); }, [] { tov::expect_relative(1.0, 2.0, 0.1); }},
      {[&] { blocked_data::check_blocked_equal(shape, packed, wrong); },
       [&] { blocked_data::expect_blocked_equal(shape, packed, wrong); }},
  };
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    // The pairs have no names, so the index is what leads from a failure to its entry.
    SCOPED_TRACE("pair " + std::to_string(index));
    const auto raised = failure_raised_by(pairs[index].check);
    // The failure of the expect_ form is caught in the record instead of failing this test.
    const tov::testing::Recorded recorded = recorded_by(pairs[index].expect);
    // Both are dereferenced below, so a form that reports nothing has to end the test here.
    ASSERT_TRUE(raised);
    ASSERT_TRUE(recorded.failure);
    // The locations are left out of the comparison, as the two calls stand at different places in
    // the file.
    EXPECT_EQ(recorded.failure->message, raised->message);
    // An expect_ form that threw like its check_ form could match in its message and would still
    // be wrong; this tells them apart.
    EXPECT_TRUE(recorded.went_on);
  }
  // One that holds records nothing.
  const tov::testing::Recorded held = recorded_by([&] { tov::expect_elements_equal(left, left); });
  // Guards against a form that reports on success: neither a failure nor a word of output may be
  // left behind.
  EXPECT_FALSE(held.failure);
  EXPECT_EQ(held.report, "");
}

}  // namespace
