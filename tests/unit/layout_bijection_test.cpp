/*
 * Drives self_check::check_layouts_are_bijections with the real index mapping and with
 * deliberately broken ones, and pins the first failure it reports. Each test passes a lambda that
 * wraps block_coordinates and alters chosen indices; failure_raised_by runs the check and hands
 * back the failure, if one was raised, so that its message and source location can be compared.
 * Within a layout's case the count of distinct pairs is judged before the bounds, and a failure
 * ends the walk over the remaining cases.
 */
#include "self_check/layout_bijection.hpp"

#include <gtest/gtest.h>

#include "support/failure_capture.hpp"
#include "support/source_text.hpp"

namespace {

using blocked_data::block_coordinates;
using blocked_data::BlockLayout;
using blocked_data::Coordinates;
using tov::testing::failure_raised_by;

TEST(LayoutBijectionCheck, PassesWithTheRealMappingAfterMappingEveryIndexOnce) {
  std::size_t calls = 0;
  const auto failure = failure_raised_by([&] {
    self_check::check_layouts_are_bijections(
        [&](BlockLayout layout, std::uint16_t rows, std::uint16_t columns, std::uint16_t linear) {
          ++calls;
          return block_coordinates(layout, rows, columns, linear);
        });
  });
  // The message is read only when the expectation fails, which is when a failure exists, so an
  // empty result is never dereferenced.
  EXPECT_FALSE(failure) << failure->message;
  // 28672 is 7 x 4096: a table case left out, or a second call for some index, would change the
  // total.
  EXPECT_EQ(calls, 28672u);
}

TEST(LayoutBijectionCheck, RepeatedPairFailsTheCountWithBothValues) {
  const auto failure = failure_raised_by([] {
    self_check::check_layouts_are_bijections(
        [](BlockLayout layout, std::uint16_t rows, std::uint16_t columns, std::uint16_t linear) {
          // Index 1 repeats the pair of index 0 and its own pair is lost, so 4096 indices give
          // 4095 distinct pairs.
          return block_coordinates(layout, rows, columns, linear == 1 ? 0 : linear);
        });
  });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "assertion `left == right` failed\n  left: 4095\n right: 4096");
  EXPECT_EQ(failure->location,
            tov::testing::call_location("src/self_check/layout_bijection.hpp", "tov::check_equal("));
}

// Pairs outside the matrix count once each however far apart their indices:
// indices 5 and 100 share one, index 50 holds another, so three indices
// give two pairs and the count is one short.
TEST(LayoutBijectionCheck, RepeatedPairOutsideTheMatrixCountsOnceWhereverItRepeats) {
  const auto failure = failure_raised_by([] {
    self_check::check_layouts_are_bijections(
        [](BlockLayout layout, std::uint16_t rows, std::uint16_t columns, std::uint16_t linear) {
          if (linear == 5 || linear == 100) return Coordinates{0, 200};
          if (linear == 50) return Coordinates{0, 300};
          return block_coordinates(layout, rows, columns, linear);
        });
  });
  ASSERT_TRUE(failure);
  // Three real pairs are lost and two new ones gained: 4096 - 3 + 2 = 4095. The pairs also break
  // the bounds, but the count speaks first.
  EXPECT_EQ(failure->message, "assertion `left == right` failed\n  left: 4095\n right: 4096");
}

TEST(LayoutBijectionCheck, DistinctPairOutsideTheMatrixFailsTheBounds) {
  // One pair moved just past the matrix, by column and by row; the pair it
  // replaces is not produced elsewhere, so the count still holds.
  struct Case {
    BlockLayout layout;
    std::uint16_t linear;
    Coordinates outside;
  };
  for (const Case& broken : {Case{BlockLayout::AmpC16, 0, {0, 64}},
                             Case{BlockLayout::AmpA8, 4095, {128, 31}}}) {
    const auto failure = failure_raised_by([&] {
      self_check::check_layouts_are_bijections(
          [&](BlockLayout layout, std::uint16_t rows, std::uint16_t columns, std::uint16_t linear) {
            // Index 4095 is the last of AmpA8's 128 x 32 elements and index 0 the first of a walk,
            // so the bounds must cover both ends.
            if (layout == broken.layout && linear == broken.linear) return broken.outside;
            return block_coordinates(layout, rows, columns, linear);
          });
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              "assertion failed: coordinates.iter().all(|&(row, column)| { row < rows && column < "
              "columns })");
    EXPECT_EQ(failure->location,
              tov::testing::call_location("src/self_check/layout_bijection.hpp", "tov::check_that("));
  }
}

TEST(LayoutBijectionCheck, FirstBrokenCaseInTableOrderEndsTheCheck) {
  bool c16_mapped = false;
  const auto failure = failure_raised_by([&] {
    self_check::check_layouts_are_bijections(
        [&](BlockLayout layout, std::uint16_t rows, std::uint16_t columns, std::uint16_t linear) {
          if (layout == BlockLayout::AmpC16) {
            c16_mapped = true;
            return Coordinates{0, 0};
          }
          // Index 5 takes the pair that index 0 already holds, which leaves 2047 distinct pairs of
          // 2048.
          if (layout == BlockLayout::AmpB16x16 && linear == 5) return Coordinates{0, 0};
          return block_coordinates(layout, rows, columns, linear);
        });
  });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "assertion `left == right` failed\n  left: 2047\n right: 2048");
  // AmpC16 is broken as well, but its case stands later in the table, so its mapping must not be
  // called even once.
  EXPECT_FALSE(c16_mapped);
}

TEST(LayoutBijectionCheck, FailureInsideTheMappingEndsTheCheckWithItsMessage) {
  const auto failure = failure_raised_by([] {
    self_check::check_layouts_are_bijections(
        [](BlockLayout layout, std::uint16_t, std::uint16_t columns, std::uint16_t linear) {
          // A row count of 0 makes block_coordinates itself fail; its own message must come
          // through, not a verdict on count or bounds.
          return block_coordinates(layout, 0, columns, linear);
        });
  });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "attempt to divide by zero");
}

}  // namespace
