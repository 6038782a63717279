// tov-layout's views, against grids and lists written out by hand from the
// layout definitions, and its verdicts on broken mappings.

#include <gtest/gtest.h>

#include <set>

#include "blocked_data/one_to_one.hpp"
#include "blocked_data/layout_facts.hpp"
#include "layout_tool/shape_sweep.hpp"
#include "layout_tool/svg_drawing.hpp"
#include "layout_tool/text_views.hpp"

namespace {

using blocked_data::BlockLayout;
using blocked_data::Coordinates;
using layout_tool::map_buffer;

// The second argument of grid_text is the width limit, and 80 characters leave each of these grids
// uncut. Reading one cell back shows the arithmetic: for AmpA8 with 2 rows a panel takes 2 x 8 =
// 16 indices, so element (1, 10) is at 16 + 8 + 2 = 26.
TEST(LayoutGrid, EachFamilyPlacesItsIndicesAsItsDefinitionSays) {
  // A: panels 8 columns wide, row after row inside a panel.
  EXPECT_EQ(layout_tool::grid_text(map_buffer({BlockLayout::AmpA8, 2, 16}), 80),
            "AmpA8, 2 rows x 16 columns: the buffer index each element holds\n\n"
            "   0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15\n"
            "0  0  1  2  3  4  5  6  7 16 17 18 19 20 21 22 23\n"
            "1  8  9 10 11 12 13 14 15 24 25 26 27 28 29 30 31\n");
  // B: one block of 8 rows; channel c (8 consecutive indices) holds the
  // column at permuted position c: 0 1 8 9 2 3 10 11 4 5 12 13 6 7 14 15.
  EXPECT_EQ(layout_tool::grid_text(map_buffer({BlockLayout::AmpB8x16, 8, 16}), 80),
            "AmpB8x16, 8 rows x 16 columns: the buffer index each element holds\n\n"
            "    0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15\n"
            "0   0   8  32  40  64  72  96 104  16  24  48  56  80  88 112 120\n"
            "1   1   9  33  41  65  73  97 105  17  25  49  57  81  89 113 121\n"
            "2   2  10  34  42  66  74  98 106  18  26  50  58  82  90 114 122\n"
            "3   3  11  35  43  67  75  99 107  19  27  51  59  83  91 115 123\n"
            "4   4  12  36  44  68  76 100 108  20  28  52  60  84  92 116 124\n"
            "5   5  13  37  45  69  77 101 109  21  29  53  61  85  93 117 125\n"
            "6   6  14  38  46  70  78 102 110  22  30  54  62  86  94 118 126\n"
            "7   7  15  39  47  71  79 103 111  23  31  55  63  87  95 119 127\n");
  // C: a panel 16 wide, each row in the permuted column order.
  for (const BlockLayout layout : {BlockLayout::AmpC16, BlockLayout::AmpC16F16}) {
    const std::string name = layout == BlockLayout::AmpC16 ? "AmpC16" : "AmpC16F16";
    // Both layouts must give the same numbers, so just the name in the heading differs. Column 2
    // sits at permuted position 4, which puts element (1, 2) at index 16 + 4 = 20.
    EXPECT_EQ(layout_tool::grid_text(map_buffer({layout, 2, 16}), 80),
              name + ", 2 rows x 16 columns: the buffer index each element holds\n\n"
              "   0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15\n"
              "0  0  1  4  5  8  9 12 13  2  3  6  7 10 11 14 15\n"
              "1 16 17 20 21 24 25 28 29 18 19 22 23 26 27 30 31\n");
  }
}

// Eight rows are fewer than one block of 16, and the mapping already fails at index 0. No element
// gets an index, so each cell shows a dot, while the heading and the axes are still printed.
TEST(LayoutGrid, AGuardThatFiresIsNotedUnderTheGrid) {
  EXPECT_EQ(layout_tool::grid_text(map_buffer({BlockLayout::AmpB16x16, 8, 2}), 80),
            "AmpB16x16, 8 rows x 2 columns: the buffer index each element holds\n\n"
            "   0  1\n0  .  .\n1  .  .\n2  .  .\n3  .  .\n4  .  .\n5  .  .\n6  .  .\n"
            "7  .  .\n\n"
            "(the mapping fails at index 0: attempt to divide by zero)\n");
}

// The largest index, 31, has two digits, so a column takes three characters with its space. The
// row label takes one: six columns need 1 + 6 x 3 = 19 characters, and a seventh would need 22.
// The limit holds for the grid alone, since the heading and the note run past it.
TEST(LayoutGrid, AWideGridIsCutToTheWidthWithANote) {
  const std::string text = layout_tool::grid_text(map_buffer({BlockLayout::AmpA16, 1, 32}), 20);
  EXPECT_EQ(text,
            "AmpA16, 1 row x 32 columns: the buffer index each element holds\n\n"
            "   0  1  2  3  4  5\n"
            "0  0  1  2  3  4  5\n\n"
            "(columns 6 to 31 not shown: the grid is wider than 20 characters)\n");
}

// Line labels are padded to the width of the largest index: two places for 16 indices, three for
// 256, one for the six of the last case.
TEST(LayoutIndexList, ListsSixteenIndicesToALineWithTheirElements) {
  EXPECT_EQ(layout_tool::index_list_text(map_buffer({BlockLayout::AmpC16, 1, 16})),
            "AmpC16, 1 row x 16 columns: the element each buffer index holds\n\n"
            " 0: (0, 0) (0, 1) (0, 8) (0, 9) (0, 2) (0, 3) (0, 10) (0, 11) (0, 4) (0, 5) "
            "(0, 12) (0, 13) (0, 6) (0, 7) (0, 14) (0, 15)\n");
  // A full block of 16 x 16 fills one line of the list per load channel, so each line runs down a
  // single column.
  const std::string b16 = layout_tool::index_list_text(map_buffer({BlockLayout::AmpB16x16, 16, 16}));
  EXPECT_NE(b16.find("\n  0: (0, 0) (1, 0) (2, 0) (3, 0) (4, 0) (5, 0) (6, 0) (7, 0) (8, 0) "
                     "(9, 0) (10, 0) (11, 0) (12, 0) (13, 0) (14, 0) (15, 0)\n 16: (0, 1) (1, 1)"),
            std::string::npos)
      << b16;
  // Index 32 opens the third channel, and the third place of the permuted order is column 8, not
  // column 2.
  EXPECT_NE(b16.find("\n 32: (0, 8) (1, 8)"), std::string::npos) << b16;
  // The failure message takes the place of the pairs on the line of the index that failed.
  EXPECT_EQ(layout_tool::index_list_text(map_buffer({BlockLayout::AmpB16x16, 8, 2})),
            "AmpB16x16, 8 rows x 2 columns: the element each buffer index holds\n\n"
            " 0: the mapping fails: attempt to divide by zero\n");
  // Two rows of three: the first panel's row is 8 wide and runs out of the matrix.
  EXPECT_EQ(layout_tool::index_list_text(map_buffer({BlockLayout::AmpA8, 2, 3})),
            "AmpA8, 2 rows x 3 columns: the element each buffer index holds\n\n"
            "0: (0, 0) (0, 1) (0, 2) (0, 3)* (0, 4)* (0, 5)*\n\n* outside the matrix\n");
}

TEST(LayoutVerdict, NamesCollisionsMissingElementsAndPairsOutsideTheMatrix) {
  EXPECT_TRUE(layout_tool::verify(map_buffer({BlockLayout::AmpA8, 128, 32})).bijection);

  // Each odd index borrows the pair of the even index before it. Subtracting for odd values alone
  // keeps index 0 from wrapping around.
  const auto duplicating = [](BlockLayout layout, std::uint16_t rows, std::uint16_t linear) {
    return blocked_data::map_index(layout, rows, linear % 2 == 1 ? linear - 1 : linear);
  };
  const auto duplicated = layout_tool::verify(map_buffer({BlockLayout::AmpA8, 2, 8}, duplicating));
  EXPECT_FALSE(duplicated.bijection);
  // Sixteen indices in pairs reach 8 elements, leaving 8 collisions and 8 elements without an
  // index. Each list shows five entries and counts the rest, hence "and 3 more" twice.
  EXPECT_EQ(duplicated.text,
            "AmpA8, 2 rows x 8 columns: not a bijection\n"
            "  8 distinct elements of 16 hit\n"
            "  collisions:\n"
            "    indices 0 and 1 both hold (0, 0)\n"
            "    indices 2 and 3 both hold (0, 2)\n"
            "    indices 4 and 5 both hold (0, 4)\n"
            "    indices 6 and 7 both hold (0, 6)\n"
            "    indices 8 and 9 both hold (1, 0)\n"
            "    and 3 more\n"
            "  never stored:\n"
            "    (0, 1)\n    (0, 3)\n    (0, 5)\n    (0, 7)\n    (1, 1)\n"
            "    and 3 more\n");

  // Index 3 would hold (0, 9), the fourth place of the permuted order. Sending it to column 64 of
  // a 16-column matrix must therefore report two things: the pair outside and the element it left
  // without an index.
  const auto leaving = [](BlockLayout layout, std::uint16_t rows, std::uint16_t linear) {
    // A lambda without a declared return type needs the same type from both returns, so the pair
    // is wrapped to match what map_index gives.
    if (linear == 3) return std::optional(blocked_data::Mapped{Coordinates{0, 64}});
    return blocked_data::map_index(layout, rows, linear);
  };
  // The pair outside the matrix does not count as a hit, which leaves 15 of 16. There is no
  // collisions heading because that list is empty.
  EXPECT_EQ(layout_tool::verify(map_buffer({BlockLayout::AmpC16, 1, 16}, leaving)).text,
            "AmpC16, 1 row x 16 columns: not a bijection\n"
            "  15 distinct elements of 16 hit\n"
            "  never stored:\n    (0, 9)\n"
            "  outside the matrix:\n    index 3 holds (0, 64)\n");

  // 4096 x 16 is 65536, one more than 16 bits hold. A failed mapping is told on a single line,
  // without the lists of the other verdicts.
  EXPECT_EQ(layout_tool::verify(map_buffer({BlockLayout::AmpA16, 4096, 16})).text,
            "AmpA16, 4096 rows x 16 columns: not a bijection: the mapping fails at index 0: "
            "attempt to multiply with overflow\n");
}

TEST(LayoutDrawing, ColoursByPanelOrBlockWithATitleAndALegend) {
  const std::string svg = layout_tool::draw_svg(map_buffer({BlockLayout::AmpB16x16, 32, 32}));
  // Searching backwards from position 0 can match at the very start alone, so this tests a prefix.
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_NE(svg.find(">AmpB16x16, 32 rows x 32 columns</text>"), std::string::npos);
  EXPECT_NE(svg.find("hue: the block of the buffer (256 indices each)"), std::string::npos);
  EXPECT_NE(svg.find("lightness: the place in its load channel (16 indices)"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // One rectangle per element and one per index in the strip, and the page.
  std::size_t rectangles = 0;
  // Each search starts one character past the last match, otherwise it would find the same
  // rectangle again.
  for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1)) {
    ++rectangles;
  }
  // The total is exact, so anything else drawn as a rectangle, such as a legend swatch, would
  // change it from 2049.
  EXPECT_EQ(rectangles, 1u + 1024u + 1024u);
}

// Shapes worked out by hand from the definitions: whole panels, blocks and
// strips, single rows, guards on tall matrices, and the column counts past a
// whole group that the pair permutation fills without a gap (1, 2, 14, 15).
TEST(OneToOneRule, AgreesWithHandWorkedShapesAndWithTheMappingOnEach) {
  struct Case {
    BlockLayout layout;
    std::uint16_t rows;
    std::uint16_t columns;
    bool one_to_one;
  };
  // A buffer has rows x columns indices, so a part group uses the first places of the order 0 1 8
  // 9 2 3 10 11 4 5 12 13 6 7 14 15. Two columns take 0 and 1, and fourteen take exactly 0 to 13.
  // Three would reach column 8, and thirteen would hold column 13 but miss 7. The row limits come
  // from the index width: 8191 x 8 = 65528 fits in 16 bits, 8192 x 8 = 65536 does not.
  const std::vector<Case> cases{
      {BlockLayout::AmpA8, 3, 16, true},       {BlockLayout::AmpA8, 3, 12, false},
      {BlockLayout::AmpA8, 1, 5, true},        {BlockLayout::AmpA8, 8191, 8, true},
      {BlockLayout::AmpA8, 8192, 8, false},    {BlockLayout::AmpA16, 2, 8, false},
      {BlockLayout::AmpA16, 4095, 16, true},   {BlockLayout::AmpA16, 4096, 16, false},
      {BlockLayout::AmpA16, 1, 65535, true},   {BlockLayout::AmpB8x16, 16, 32, true},
      {BlockLayout::AmpB8x16, 12, 16, false},  {BlockLayout::AmpB8x16, 4, 16, false},
      {BlockLayout::AmpB8x16, 8, 2, true},     {BlockLayout::AmpB8x16, 8, 3, false},
      {BlockLayout::AmpB8x16, 8, 14, true},    {BlockLayout::AmpB8x16, 8, 31, true},
      {BlockLayout::AmpB8x16, 16, 2, false},   {BlockLayout::AmpB8x16, 8, 13, false},
      {BlockLayout::AmpB16x16, 8, 16, false},  {BlockLayout::AmpB16x16, 16, 17, true},
      {BlockLayout::AmpB16x16, 4096, 16, true}, {BlockLayout::AmpB16x16, 32, 1, false},
      {BlockLayout::AmpC16, 1, 1, true},       {BlockLayout::AmpC16, 1, 3, false},
      {BlockLayout::AmpC16, 1, 30, true},      {BlockLayout::AmpC16, 2, 2, false},
      {BlockLayout::AmpC16, 4095, 16, true},   {BlockLayout::AmpC16, 4096, 16, false},
      {BlockLayout::AmpC16F16, 128, 64, true}, {BlockLayout::AmpC16F16, 2, 15, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(test.layout)) + ": " + std::to_string(test.rows) +
                 " x " + std::to_string(test.columns));
    EXPECT_EQ(blocked_data::stores_one_to_one(test.layout, test.rows, test.columns),
              test.one_to_one);
    // The mapping itself is walked as well, so a mistake shared by the table and the rule still
    // shows.
    EXPECT_EQ(layout_tool::verify(map_buffer({test.layout, test.rows, test.columns})).bijection,
              test.one_to_one);
  }
  // An empty matrix counts as not one-to-one, although nothing in it could collide.
  EXPECT_FALSE(blocked_data::stores_one_to_one(BlockLayout::AmpA8, 0, 8));
  // 257 rows and a multiple of 8 columns meet the worded rule for AmpA8, so the element count
  // alone must refuse this shape. 65536 elements is the most that 16-bit indices can number.
  EXPECT_FALSE(blocked_data::stores_one_to_one(BlockLayout::AmpA8, 257, 256));  // 65792 elements
}

// The rule in words, as `tov-layout shapes` and docs/layout-tool.md give it.
TEST(OneToOneRule, IsWordedForEachLayout) {
  // k counts whole groups of 16 and may be 0: 2 columns and 31 = 16 + 15 columns both qualify.
  const std::string past_groups = "16k + 1, 16k + 2, 16k + 14 or 16k + 15 columns";
  const std::vector<std::pair<BlockLayout, std::string>> texts{
      {BlockLayout::AmpA8, "one row, or at most 8191 rows and a multiple of 8 columns"},
      {BlockLayout::AmpA16, "one row, or at most 4095 rows and a multiple of 16 columns"},
      {BlockLayout::AmpB8x16,
       "a multiple of 8 rows and a multiple of 16 columns, or 8 rows and " + past_groups},
      {BlockLayout::AmpB16x16,
       "a multiple of 16 rows and a multiple of 16 columns, or 16 rows and " + past_groups},
      {BlockLayout::AmpC16,
       "at most 4095 rows and a multiple of 16 columns, or one row and " + past_groups},
      {BlockLayout::AmpC16F16,
       "at most 4095 rows and a multiple of 16 columns, or one row and " + past_groups},
  };
  for (const auto& [layout, text] : texts) EXPECT_EQ(blocked_data::one_to_one_rule(layout), text);
  // The value 6 belongs to none of the layouts listed above and must still get an answer.
  EXPECT_EQ(blocked_data::one_to_one_rule(static_cast<BlockLayout>(6)), "none");
}

// The sweep's one walk per row count against a walk of every shape on its
// own, for every shape of up to 300 elements.
TEST(ShapeSweep, DecidesEachShapeAsAWalkOfThatShapeAlone) {
  constexpr std::size_t bound = 300;
  for (const auto& facts : blocked_data::layout_facts) {
    const auto layout = facts.layout;
    SCOPED_TRACE(std::string(facts.name));
    const auto sweep = layout_tool::sweep_shapes(layout, bound, 2);
    // The size is asserted, not just expected, because the loop below indexes this list by rows -
    // 1.
    ASSERT_EQ(sweep.one_to_one.size(), bound - 1);
    std::uint64_t naive_calls = 0;
    std::uint64_t walk_calls = 0;
    for (std::uint16_t rows = 1; rows < bound; ++rows) {
      // The mapping is given the row count and the index but not the column count. A narrower
      // matrix therefore uses a prefix of the widest one's pairs: with 2 rows, 8 columns are its
      // first 16 indices. That is why one walk can decide each column count.
      const std::uint16_t widest = layout_tool::largest_column_count(rows, bound);
      ASSERT_EQ(sweep.one_to_one[rows - 1].size(), widest);
      // A walk maps up to the first index that breaks every longer prefix:
      // a guard, a pair outside the widest matrix, a pair seen before.
      const auto map = map_buffer({layout, rows, widest});
      std::set<Coordinates> seen;
      // The call that fails is counted too, so a failure at index 0 costs one call.
      std::size_t mapped = map.failure ? map.failed_index + 1 : map.pairs.size();
      for (std::size_t index = 0; index < map.pairs.size(); ++index) {
        const Coordinates pair = map.pairs[index];
        // A pair outside the widest matrix is outside each narrower one, and a repeated pair stays
        // repeated in any longer prefix, so nothing after it needs mapping. A break at index 5
        // makes six calls.
        if (pair.row >= rows || pair.column >= widest || !seen.insert(pair).second) {
          mapped = index + 1;
          break;
        }
      }
      walk_calls += mapped;
      for (std::uint16_t columns = 1; columns <= sweep.one_to_one[rows - 1].size(); ++columns) {
        // Walking shapes one by one maps each element of each shape: 2 rows with 1, 2 and 3
        // columns cost 2 + 4 + 6 = 12 calls, where one walk needs at most 6.
        naive_calls += std::uint64_t{rows} * columns;
        const bool alone = layout_tool::verify(map_buffer({layout, rows, columns})).bijection;
        ASSERT_EQ(sweep.one_to_one[rows - 1][columns - 1], alone) << rows << " x " << columns;
      }
    }
    // Equality pins the sweep to stopping at the first break. Mapping even one index further, or
    // walking a row count twice, would fail here though the answers stayed right.
    EXPECT_EQ(sweep.mapping_calls, walk_calls);
    EXPECT_LT(sweep.mapping_calls * 10, naive_calls);
  }
}

}  // namespace
