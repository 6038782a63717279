/*
 * Checks how a position in a packed matrix buffer maps to the row and column stored there, across
 * the A, B and C layouts. Tables of worked positions pin the corners of each layout, and a later
 * sweep compares the mapping with an order that buffer_order builds from plain nested loops. Guard
 * tests run the mapping inside failure_raised_by and compare the message or location of the
 * failure it hands back. An index past the matrix is not refused but maps on into further columns.
 */
#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/shape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "support/failure_capture.hpp"
#include "support/source_text.hpp"

namespace {

using blocked_data::block_coordinates;
using blocked_data::BlockLayout;
using blocked_data::Coordinates;
using tov::testing::failure_raised_by;

struct MappingCase {
  BlockLayout layout;
  std::uint16_t rows;
  std::uint16_t linear;
  Coordinates expected;
};

// Passes 0 as the column count on purpose: the expected coordinates hold anyway, so the mapping
// must not use that argument as a bound or a divisor.
void expect_mappings(const std::vector<MappingCase>& cases) {
  for (const auto& [layout, rows, linear, expected] : cases) {
    const Coordinates actual = block_coordinates(layout, rows, 0, linear);
    EXPECT_EQ(actual, expected) << "layout " << int(layout) << " rows " << rows << " linear "
                                << linear << " gave (" << actual.row << ", " << actual.column
                                << ")";
  }
}

// A panel is 8 or 16 columns wide and as tall as the matrix, stored row by row. With AmpA8 and 128
// rows a panel holds 1024 elements, so 1023 is its last cell (127, 7) and 1024 opens the next
// panel at (0, 8). With one row each panel is a single line, so the column equals the index.
TEST(BlockCoordinates, ALayoutsWalkColumnPanelsRowByRow) {
  expect_mappings({
      {BlockLayout::AmpA8, 128, 0, {0, 0}},     {BlockLayout::AmpA8, 128, 7, {0, 7}},
      {BlockLayout::AmpA8, 128, 8, {1, 0}},     {BlockLayout::AmpA8, 128, 1023, {127, 7}},
      {BlockLayout::AmpA8, 128, 1024, {0, 8}},  {BlockLayout::AmpA8, 128, 4095, {127, 31}},
      {BlockLayout::AmpA8, 128, 4096, {0, 32}},  // past the matrix: mapped, not refused
      {BlockLayout::AmpA16, 128, 15, {0, 15}},  {BlockLayout::AmpA16, 128, 16, {1, 0}},
      {BlockLayout::AmpA16, 128, 2048, {0, 16}}, {BlockLayout::AmpA8, 1, 777, {0, 777}},
      {BlockLayout::AmpA16, 1, 65535, {0, 65535}},
  });
}

// A strip is 16 columns wide and is cut into blocks of 8 or 16 rows, with a block stored column by
// column. For AmpB8x16 a block holds 128 elements and 32 rows give four blocks, so a strip holds
// 512. Index 16 is the third stored column, which is matrix column 8, and index 128 starts the
// next block down at (8, 0).
TEST(BlockCoordinates, BLayoutsWalkBlocksDownEachStripInPermutedChannels) {
  expect_mappings({
      {BlockLayout::AmpB8x16, 32, 0, {0, 0}},     {BlockLayout::AmpB8x16, 32, 7, {7, 0}},
      {BlockLayout::AmpB8x16, 32, 8, {0, 1}},     {BlockLayout::AmpB8x16, 32, 16, {0, 8}},
      {BlockLayout::AmpB8x16, 32, 127, {7, 15}},  {BlockLayout::AmpB8x16, 32, 128, {8, 0}},
      {BlockLayout::AmpB8x16, 32, 512, {0, 16}},  {BlockLayout::AmpB8x16, 32, 2047, {31, 63}},
      {BlockLayout::AmpB8x16, 32, 2048, {0, 64}},  // past the matrix
      {BlockLayout::AmpB16x16, 32, 15, {15, 0}},  {BlockLayout::AmpB16x16, 32, 16, {0, 1}},
      {BlockLayout::AmpB16x16, 32, 32, {0, 8}},   {BlockLayout::AmpB16x16, 32, 256, {16, 0}},
      {BlockLayout::AmpB16x16, 32, 512, {0, 16}},
  });
}

TEST(BlockCoordinates, CLayoutsPermuteColumnPairsInsideEachRow) {
  constexpr std::array<std::uint16_t, 16> columns{0, 1, 8, 9, 2, 3, 10, 11,
                                                  4, 5, 12, 13, 6, 7, 14, 15};
  std::vector<MappingCase> cases;
  for (std::uint16_t linear = 0; linear < 16; ++linear) {
    cases.push_back({BlockLayout::AmpC16, 128, linear, {0, columns[linear]}});
  }
  cases.push_back({BlockLayout::AmpC16, 128, 16, {1, 0}});
  cases.push_back({BlockLayout::AmpC16, 128, 2048, {0, 16}});
  // 8191 is 3 * 2048 + 2047: the fourth panel, its last row 127, and position 15, which stays at
  // column 15, giving 48 + 15 = 63.
  cases.push_back({BlockLayout::AmpC16, 128, 8191, {127, 63}});
  cases.push_back({BlockLayout::AmpC16, 128, 8192, {0, 64}});  // past the matrix
  expect_mappings(cases);
}

// Twelve rows hold one whole group of 8, so a strip has 128 elements and rows 8 to 11 get no
// index. The 192 indices fill strip 0 and then 64 places of strip 1, which are its first eight
// stored columns. The largest of those is 11, hence the highest column 16 + 11 = 27.
TEST(BlockCoordinates, PartialRowGroupOfBLayoutIsNeverReached) {
  std::set<Coordinates> pairs;
  for (std::uint16_t linear = 0; linear < 12 * 16; ++linear) {
    pairs.insert(block_coordinates(BlockLayout::AmpB8x16, 12, 16, linear));
  }
  EXPECT_EQ(pairs.size(), 192u);
  EXPECT_EQ(std::count_if(pairs.begin(), pairs.end(), [](auto p) { return p.row >= 8; }), 0);
  EXPECT_EQ(std::max_element(pairs.begin(), pairs.end(),
                             [](auto a, auto b) { return a.column < b.column; })
                ->column,
            27);
}

struct GuardCase {
  BlockLayout layout;
  std::uint16_t rows;
  const char* message;  // nullptr: maps index 0 without failing
};

// The A and C layouts multiply rows by the panel width in 16 bits: 8191 * 8 = 65528 fits while
// 8192 * 8 = 65536 does not, and for width 16 the step lies between 4095 and 4096. The B layouts
// divide rows by the block height instead, so 65535 rows pass, but fewer rows than one block leave
// zero groups to divide by.
TEST(BlockCoordinates, GuardsFailWithTheirMessagesAtTheirThresholds) {
  constexpr auto divide = "attempt to divide by zero";
  constexpr auto multiply = "attempt to multiply with overflow";
  const std::vector<GuardCase> cases{
      {BlockLayout::AmpA8, 0, divide},         {BlockLayout::AmpA16, 0, divide},
      {BlockLayout::AmpB8x16, 0, divide},      {BlockLayout::AmpB16x16, 0, divide},
      {BlockLayout::AmpC16, 0, divide},        {BlockLayout::AmpC16F16, 0, divide},
      {BlockLayout::AmpB16x16, 8, divide},     {BlockLayout::AmpB16x16, 15, divide},
      {BlockLayout::AmpB16x16, 16, nullptr},   {BlockLayout::AmpB8x16, 7, divide},
      {BlockLayout::AmpA8, 8191, nullptr},     {BlockLayout::AmpA8, 8192, multiply},
      {BlockLayout::AmpA16, 4095, nullptr},    {BlockLayout::AmpA16, 4096, multiply},
      {BlockLayout::AmpC16, 4095, nullptr},    {BlockLayout::AmpC16, 4096, multiply},
      {BlockLayout::AmpC16F16, 4095, nullptr}, {BlockLayout::AmpC16F16, 4096, multiply},
      {BlockLayout::AmpB8x16, 65535, nullptr},
  };
  for (const auto& guard : cases) {
    const BlockLayout layout = guard.layout;
    const std::uint16_t rows = guard.rows;
    const char* const message = guard.message;
    // Both ends of the index range must give the same outcome, since the guards depend on the
    // layout and the row count, not on the index.
    for (const std::uint16_t linear : {std::uint16_t{0}, std::uint16_t{65535}}) {
      const auto failure =
          failure_raised_by([&] { (void)block_coordinates(layout, rows, 64, linear); });
      SCOPED_TRACE("layout " + std::to_string(int(layout)) + " rows " + std::to_string(rows) +
                   " linear " + std::to_string(linear));
      if (message == nullptr) {
        // The streamed message is evaluated only when the expectation fails, which is when a
        // failure exists to be dereferenced.
        EXPECT_FALSE(failure) << failure->message;
      } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, message);
      }
    }
  }
}

TEST(BlockCoordinates, GuardFailureNamesTheGuardedExpressionInTheMapping) {
  const auto overflow =
      failure_raised_by([] { (void)block_coordinates(BlockLayout::AmpA8, 8192, 1, 0); });
  ASSERT_TRUE(overflow);
  // The strings passed to call_location repeat the guarded calls as the header spells them, so
  // renaming an operand there means changing it here too.
  const std::string file = "src/blocked_data/block_coordinates.hpp";
  // The A branch's first guard, then the B branch's division by the group count.
  EXPECT_EQ(overflow->location,
            tov::testing::call_location(file, "checked_mul(rows, inner_micro_dimension)"));
  const auto too_few_rows =
      failure_raised_by([] { (void)block_coordinates(BlockLayout::AmpB16x16, 15, 1, 0); });
  ASSERT_TRUE(too_few_rows);
  EXPECT_EQ(too_few_rows->location,
            tov::testing::call_location(file, "checked_div(panel, inner_groups)"));
}

// The row counts cover both failing kinds, 0 for the division and 4096 or 65535 for the overflow,
// as well as counts that map. Coordinates are compared only when neither call failed, because
// after a failure they still hold their initial zeros.
TEST(BlockCoordinates, C16F16MapsExactlyLikeC16FailuresIncluded) {
  for (const int rows_value : {0, 1, 2, 15, 16, 17, 100, 128, 1000, 4095, 4096, 65535}) {
    const auto rows = static_cast<std::uint16_t>(rows_value);
    // The counter is wider than the index: a 16-bit one could never exceed 65535, so the loop
    // would not end. The step of 97 samples the range.
    for (std::uint32_t linear = 0; linear <= 65535; linear += 97) {
      const auto index = static_cast<std::uint16_t>(linear);
      Coordinates c16{};
      Coordinates c16f16{};
      const auto c16_failure = failure_raised_by(
          [&] { c16 = block_coordinates(BlockLayout::AmpC16, rows, 64, index); });
      const auto c16f16_failure = failure_raised_by(
          [&] { c16f16 = block_coordinates(BlockLayout::AmpC16F16, rows, 64, index); });
      ASSERT_EQ(c16_failure.has_value(), c16f16_failure.has_value()) << rows << " " << linear;
      if (c16_failure) {
        EXPECT_EQ(c16_failure->message, c16f16_failure->message);
      } else {
        EXPECT_EQ(c16, c16f16) << rows << " " << linear;
      }
    }
  }
}

// The buffer order built independently from the layouts' descriptions: walk
// the matrix the way each buffer stores it.
std::vector<Coordinates> buffer_order(BlockLayout layout, std::uint16_t rows,
                                      std::uint16_t columns) {
  constexpr std::array<std::uint16_t, 16> permuted{0, 1, 8, 9, 2, 3, 10, 11,
                                                   4, 5, 12, 13, 6, 7, 14, 15};
  std::vector<Coordinates> order;
  const auto add = [&](int row, int column) {
    order.push_back({static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column)});
  };
  // There is no default branch, so a layout not listed here yields an empty order, which the size
  // check in the sweep then reports.
  switch (layout) {
    case BlockLayout::AmpA8:
    case BlockLayout::AmpA16: {
      const int width = layout == BlockLayout::AmpA8 ? 8 : 16;
      for (int panel = 0; panel < columns / width; ++panel)
        for (int row = 0; row < rows; ++row)
          for (int column = 0; column < width; ++column) add(row, panel * width + column);
      break;
    }
    case BlockLayout::AmpB8x16:
    case BlockLayout::AmpB16x16: {
      const int height = layout == BlockLayout::AmpB8x16 ? 8 : 16;
      // The row loop is innermost, so one stored column contributes 8 or 16 consecutive entries
      // before the next column of the permutation starts. The integer divisions leave out a
      // partial strip or block, as the mapping does with spare rows.
      for (int strip = 0; strip < columns / 16; ++strip)
        for (int block = 0; block < rows / height; ++block)
          for (std::size_t channel = 0; channel < 16; ++channel)
            for (int row = 0; row < height; ++row)
              add(block * height + row, strip * 16 + permuted[channel]);
      break;
    }
    case BlockLayout::AmpC16:
    case BlockLayout::AmpC16F16:
      for (int panel = 0; panel < columns / 16; ++panel)
        for (int row = 0; row < rows; ++row)
          for (std::size_t position = 0; position < 16; ++position) add(row, panel * 16 + permuted[position]);
      break;
  }
  return order;
}

TEST(BlockCoordinates, AgreesWithTheBufferOrderOfEachLayout) {
  // The shapes are whole multiples of their panel width and, for the B layouts, of the block
  // height, so the order covers the full matrix. The largest has 128 * 64 = 8192 elements, well
  // inside the 16-bit index.
  const std::vector<blocked_data::Shape> shapes{
      {BlockLayout::AmpA8, 1, 8},        {BlockLayout::AmpA8, 5, 24},
      {BlockLayout::AmpA8, 128, 32},     {BlockLayout::AmpA16, 3, 48},
      {BlockLayout::AmpA16, 128, 32},    {BlockLayout::AmpB8x16, 8, 16},
      {BlockLayout::AmpB8x16, 24, 48},   {BlockLayout::AmpB8x16, 32, 64},
      {BlockLayout::AmpB16x16, 16, 32},  {BlockLayout::AmpB16x16, 48, 16},
      {BlockLayout::AmpC16, 1, 16},      {BlockLayout::AmpC16, 7, 48},
      {BlockLayout::AmpC16, 128, 64},    {BlockLayout::AmpC16F16, 9, 32},
  };
  for (const auto& [layout, rows, columns] : shapes) {
    const auto order = buffer_order(layout, rows, columns);
    ASSERT_EQ(order.size(), std::size_t{rows} * columns);
    for (std::size_t linear = 0; linear < order.size(); ++linear) {
      const auto actual =
          block_coordinates(layout, rows, columns, static_cast<std::uint16_t>(linear));
      ASSERT_EQ(actual, order[linear]) << "layout " << int(layout) << " shape " << rows << "x"
                                       << columns << " index " << linear;
    }
  }
}


// A value outside the enumeration, as only a cast gone wrong makes it.
TEST(BlockCoordinates, AnInvalidLayoutIsAFailureNamingItsValue) {
  // Sixteen rows satisfy the division and overflow guards of the six layouts, which leaves the
  // layout value as the only bad input.
  const auto failure = tov::testing::failure_raised_by(
      [] { (void)block_coordinates(static_cast<BlockLayout>(6), 16, 16, 0); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "invalid block layout 6");
}

}  // namespace
