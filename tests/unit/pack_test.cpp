/*
 * Holds the packing of dense matrices into blocked layouts, and the way back, to buffers made by a
 * separate reference, packed_by_mapping. Most tests pick shapes and pass them to
 * expect_every_type, which goes through four element types and, for each, the kernel paths this
 * processor can run. Both directions are compared bit for bit, with the gaps between matrix lines
 * included. The reference walk is itself checked against map_index, which lets it stand in for the
 * mapping at sizes past 16 bits. The remaining tests call the kernels directly with streaming on,
 * or cover sizes, errors, empty matrices and the choice of path.
 */
#include "blocked_data/pack.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/layout_facts.hpp"
#include "blocked_data/pack_job.hpp"
#include "blocked_data/path_setting.hpp"
#include "unit/packing_reference.hpp"

namespace {

using blocked_data::BlockLayout;
using blocked_data::DenseMatrix;
using blocked_data::KernelPath;
using blocked_data::MatrixOrder;
using blocked_data::PackError;
using packing_reference::packed_by_mapping;

// Paths the processor cannot run are left out, so the same tests pass on machines with fewer
// instruction sets.
std::vector<KernelPath> available_paths() {
  std::vector<KernelPath> paths;
  for (const KernelPath path : blocked_data::kernel_paths) {
    if (blocked_data::path_available(path)) paths.push_back(path);
  }
  return paths;
}

// A distinct, nonzero value for most n, so that a misplaced element shows.
template <class T>
T value_for(std::size_t n) {
  // The remainder keeps values between 1 and 1000003, which a float holds exactly, so neighbouring
  // values do not round to the same number.
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(n % 1000003 + 1);
  } else {
    // The factor is odd, so the narrowed values repeat only after the type's full range: 256
    // values of n for 8 bits, 65536 for 16. In 8 bits, n = 0 gives 1 and n = 1 gives 56.
    return static_cast<T>(n * 40503u + 1);
  }
}

// The matrix's storage: the elements, and in the gaps of the leading
// dimension values no element has.
template <class T>
std::vector<T> storage_for(const DenseMatrix& matrix) {
  std::vector<T> storage(matrix.extent());
  for (std::size_t index = 0; index < storage.size(); ++index) {
    // The shift by 977 starts the floating-point values at 978, clear of the fill values 6 and 4
    // that expect_paths_agree uses.
    storage[index] = value_for<T>(index + 977);
  }
  return storage;
}

// Compares bytes, not values, so a change of representation shows even where == would hold. Sizes
// are compared first, and empty vectors skip memcmp because their data pointer may be null.
template <class T>
bool same_bits(const std::vector<T>& left, const std::vector<T>& right) {
  return left.size() == right.size() &&
         (left.empty() || std::memcmp(left.data(), right.data(), left.size() * sizeof(T)) == 0);
}

// Labels a failure with all that is needed to repeat it, for example "33x41 row-major ld 45,
// 4-byte" between the layout's name and the path's.
std::string described(BlockLayout layout, const DenseMatrix& matrix, std::size_t size,
                      KernelPath path) {
  return std::string(blocked_data::name_of(layout)) + " " + std::to_string(matrix.rows) + "x" +
         std::to_string(matrix.columns) +
         (matrix.order == MatrixOrder::RowMajor ? " row-major" : " column-major") + " ld " +
         std::to_string(matrix.leading_dimension) + ", " + std::to_string(size) + "-byte, " +
         std::string(blocked_data::name_of(path));
}

// Packs the matrix on every path and holds the buffer to `expected`; then
// unpacks `expected` onto storage whose elements were overwritten and holds
// it to the original, gaps included.
template <class T>
void expect_paths_agree(BlockLayout layout, const DenseMatrix& matrix,
                        const std::vector<T>& storage, const std::vector<T>& expected) {
  for (const KernelPath path : available_paths()) {
    // Filled with a known value beforehand, so that a cell the kernel leaves unwritten shows as a
    // difference.
    std::vector<T> packed(expected.size(), value_for<T>(5));
    const auto packing = blocked_data::pack<T>(layout, matrix, storage, packed, path);
    ASSERT_TRUE(packing) << describe(packing.error());
    EXPECT_TRUE(same_bits(packed, expected))
        << "pack: " << described(layout, matrix, sizeof(T), path);

    // Starts as a copy of the original and then loses only its elements. An element that is not
    // restored and a gap that is written over both make the final comparison fail.
    std::vector<T> unpacked = storage;
    for (std::size_t row = 0; row < matrix.rows; ++row) {
      for (std::size_t column = 0; column < matrix.columns; ++column) {
        unpacked[packing_reference::storage_index(matrix, row, column)] = value_for<T>(3);
      }
    }
    // Unpacks the reference buffer, not the one just packed, so an error in packing cannot hide or
    // cause one in unpacking.
    const auto unpacking = blocked_data::unpack<T>(layout, expected, matrix, unpacked, path);
    ASSERT_TRUE(unpacking) << describe(unpacking.error());
    EXPECT_TRUE(same_bits(unpacked, storage))
        << "unpack: " << described(layout, matrix, sizeof(T), path);
  }
}

template <class T>
void expect_packs_as_mapped(BlockLayout layout, const DenseMatrix& matrix, bool sixteen_bits) {
  const std::vector<T> storage = storage_for<T>(matrix);
  expect_paths_agree(layout, matrix, storage,
                     packed_by_mapping(layout, matrix, storage, sixteen_bits));
}

// The fold runs the types one after another. A failed ASSERT in the helper returns from the helper
// alone, so the remaining types are still tried.
template <class... T>
void for_every_element_type(BlockLayout layout, const DenseMatrix& matrix, bool sixteen_bits) {
  (expect_packs_as_mapped<T>(layout, matrix, sixteen_bits), ...);
}

// The four types are 1, 2, 4 and 8 bytes wide, and the width is what the kernels are told about an
// element. Shapes whose packed indices pass 65535 must give false for sixteen_bits.
void expect_every_type(BlockLayout layout, const DenseMatrix& matrix, bool sixteen_bits = true) {
  for_every_element_type<std::int8_t, std::uint16_t, float, double>(layout, matrix,
                                                                    sixteen_bits);
}

class EveryLayout : public ::testing::TestWithParam<BlockLayout> {};

// GoogleTest accepts only letters, digits and underscores in such a name, and each has to be
// unique, so the layout names must keep to that.
std::string layout_name(const ::testing::TestParamInfo<BlockLayout>& info) {
  return std::string(blocked_data::name_of(info.param));
}

// Every shape up to 48 x 48, in both orders; the leading dimension is the
// line's length or a little more, changing with the shape.
TEST_P(EveryLayout, PacksEveryShapeUpTo48x48AsTheMappingSays) {
  for (std::size_t rows = 1; rows <= 48; ++rows) {
    for (std::size_t columns = 1; columns <= 48; ++columns) {
      // The gap runs from 0 to 2. A 5 x 9 matrix has a gap of 2, so its leading dimension is 11 in
      // row-major order and 7 in column-major order.
      const std::size_t gap = (rows + columns) % 3;
      expect_every_type(GetParam(), {rows, columns, MatrixOrder::RowMajor, columns + gap});
      expect_every_type(GetParam(), {rows, columns, MatrixOrder::ColumnMajor, rows + gap});
    }
  }
}

// Random shapes up to 16-bit indices and leading dimensions, in both orders.
TEST_P(EveryLayout, PacksRandomShapesAsTheMappingSays) {
  // The seed is fixed for each layout, so a failing trial comes up again on the next run.
  std::mt19937 random(static_cast<unsigned>(GetParam()) + 47);
  const auto below = [&](std::size_t most) {
    return std::uniform_int_distribution<std::size_t>(1, most)(random);
  };
  for (int trial = 0; trial < 24; ++trial) {
    const std::size_t rows = below(trial % 2 == 0 ? 200 : 30);
    // Keeps (rows + 16) * (columns + 16) within 65536, so the packed size stays in 16-bit range
    // even after both sides are rounded up to multiples of 16. With 200 rows, 65536 / 216 is 303,
    // which leaves at most 287 columns.
    const std::size_t columns = below(65536 / (rows + 16) - 16);
    const MatrixOrder order = trial % 3 == 0 ? MatrixOrder::ColumnMajor : MatrixOrder::RowMajor;
    const std::size_t line = order == MatrixOrder::RowMajor ? columns : rows;
    // The smallest value drawn is 1, so taking 1 away gives a gap of 0 to 39 and includes matrices
    // without any gap.
    expect_every_type(GetParam(), {rows, columns, order, line + below(40) - 1});
  }
}

INSTANTIATE_TEST_SUITE_P(Pack, EveryLayout,
                         ::testing::Values(BlockLayout::AmpA8, BlockLayout::AmpA16,
                                           BlockLayout::AmpB8x16, BlockLayout::AmpB16x16,
                                           BlockLayout::AmpC16, BlockLayout::AmpC16F16),
                         layout_name);

// The largest shapes a 16-bit index addresses: the last panel's elements
// reach index 65535.
TEST(Pack, PacksShapesAtTheEdgeOf16Bits) {
  // For example, 8 x 8191 in AmpB8x16 is rounded up to 8 x 8192, which is 65536 cells with 65535
  // as the last index.
  const struct {
    BlockLayout layout;
    std::size_t rows;
    std::size_t columns;
  } edges[] = {
      {BlockLayout::AmpA8, 8191, 8},     {BlockLayout::AmpA16, 1, 65535},
      {BlockLayout::AmpB8x16, 8, 8191},  {BlockLayout::AmpB16x16, 4096, 16},
      {BlockLayout::AmpC16, 4095, 16},   {BlockLayout::AmpC16F16, 1, 65521},
  };
  for (const auto& [layout, rows, columns] : edges) {
    expect_every_type(layout, blocked_data::row_major(rows, columns));
    expect_every_type(layout, blocked_data::column_major(rows, columns));
  }
}

// The walk in std::size_t against the mapping itself, wherever the mapping
// returns a pair: the row counts around every guard's edge and a spread of
// indices, on every layout.
TEST(Pack, TheSizeTWalkIsTheMapping) {
  std::size_t compared = 0;
  for (const auto& facts : blocked_data::layout_facts) {
    for (const std::uint16_t rows : std::initializer_list<std::uint16_t>{
             1, 2, 7, 8, 9, 15, 16, 17, 24, 33, 48, 100, 4095, 4096, 8191, 8192, 65535}) {
      // The index is 32 bits wide because a 16-bit one would wrap to 0 before reaching 65536 and
      // the loop would not end. The step is between 1 and 7 and depends on the row count: 1 for 7
      // rows, 2 for 4096.
      for (std::uint32_t linear = 0; linear < 65536; linear += rows % 7 + 1) {
        const auto mapped =
            blocked_data::map_index(facts.layout, rows, static_cast<std::uint16_t>(linear));
        // Indices for which the mapping gives no pair, or reports a breach, have nothing to
        // compare with. The count at the end makes sure that enough indices were left.
        if (!mapped || mapped->breached) continue;
        const auto place = packing_reference::place_of(facts, rows, linear);
        ASSERT_EQ(place.row, mapped->pair.row) << facts.name << " " << rows << " " << linear;
        ASSERT_EQ(place.column, mapped->pair.column) << facts.name << " " << rows << " " << linear;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, std::size_t{1000000});
}

// Past 16 bits: more rows than a 16-bit panel holds, more elements than a
// 16-bit index reaches.
TEST(Pack, PacksShapesPast16BitsAsTheSizeTWalkSays) {
  // Each shape packs to more than 65536 cells. In AmpB8x16, 300 x 230 becomes 304 x 240, or 72960,
  // so the reference is asked for with sixteen_bits false.
  const struct {
    BlockLayout layout;
    std::size_t rows;
    std::size_t columns;
  } large[] = {
      {BlockLayout::AmpA8, 9001, 9},      {BlockLayout::AmpA16, 4100, 17},
      {BlockLayout::AmpB8x16, 300, 230},  {BlockLayout::AmpB16x16, 70000, 3},
      {BlockLayout::AmpC16, 4097, 18},    {BlockLayout::AmpC16F16, 3, 70001},
  };
  for (const auto& [layout, rows, columns] : large) {
    expect_every_type(layout, {rows, columns, MatrixOrder::RowMajor, columns + 1}, false);
    expect_every_type(layout, {rows, columns, MatrixOrder::ColumnMajor, rows}, false);
  }
}

// Destinations larger than the caches are written past them; the kernels
// are called directly here, with streaming asked for on small buffers, both
// on lines aligned for the streaming stores and on lines that are not.
template <class T>
void expect_streaming_fills_the_same(BlockLayout layout, const DenseMatrix& matrix) {
  using Kernel = void (*)(const blocked_data::PackJob&);
  const struct {
    KernelPath path;
    Kernel pack;
    Kernel unpack;
  } paths[] = {
      {KernelPath::Portable, blocked_data::kernels::pack_portable,
       blocked_data::kernels::unpack_portable},
      {KernelPath::Avx2, blocked_data::kernels::pack_avx2, blocked_data::kernels::unpack_avx2},
      {KernelPath::Avx512, blocked_data::kernels::pack_avx512,
       blocked_data::kernels::unpack_avx512},
  };
  const std::vector<T> storage = storage_for<T>(matrix);
  const std::vector<T> expected = packed_by_mapping(layout, matrix, storage, true);
  for (const auto& [path, pack_kernel, unpack_kernel] : paths) {
    // The kernels are called without the check that pack makes of its path, and running
    // instructions the processor lacks would end the program.
    if (!blocked_data::path_available(path)) continue;
    // Offset 0 starts on a 64-byte boundary and offset 1 starts one element past it, 4 bytes for a
    // float.
    for (const std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
      // 64-byte aligned storage, used from `offset` elements in.
      alignas(64) static T packed_room[64 * 64 + 64];
      // Both rooms have a fixed size, so a new shape must fit with its offset. The largest now
      // used is 3072 elements, packed or not, against 4160 and 4544 of room.
      alignas(64) static T matrix_room[64 * 70 + 64];
      T* const packed = packed_room + offset;
      const blocked_data::LayoutFacts facts = *blocked_data::facts_of(layout);
      // A job names its source before its destination, and the last value asks for streaming. The
      // unpacking job below has the same form with the two buffers' roles exchanged.
      pack_kernel({facts, matrix, sizeof(T), storage.data(), packed, true});
      EXPECT_EQ(std::memcmp(packed, expected.data(), expected.size() * sizeof(T)), 0)
          << "streamed pack: " << described(layout, matrix, sizeof(T), path);
      T* const unpacked = matrix_room + offset;
      std::memcpy(unpacked, storage.data(), storage.size() * sizeof(T));
      for (std::size_t row = 0; row < matrix.rows; ++row) {
        for (std::size_t column = 0; column < matrix.columns; ++column) {
          unpacked[packing_reference::storage_index(matrix, row, column)] = T{};
        }
      }
      unpack_kernel({facts, matrix, sizeof(T), expected.data(), unpacked, true});
      EXPECT_EQ(std::memcmp(unpacked, storage.data(), storage.size() * sizeof(T)), 0)
          << "streamed unpack: " << described(layout, matrix, sizeof(T), path);
    }
  }
}

TEST(Pack, StreamingStoresFillTheSameBuffers) {
  for (const auto& facts : blocked_data::layout_facts) {
    // The first two shapes fill whole panels and have lines of 64 elements without gaps. The third
    // leaves partial panels on both sides and has gaps of 4.
    for (const DenseMatrix matrix : {blocked_data::row_major(48, 64),
                                     blocked_data::column_major(64, 48),
                                     DenseMatrix{33, 41, MatrixOrder::RowMajor, 45}}) {
      expect_streaming_fills_the_same<std::int8_t>(facts.layout, matrix);
      expect_streaming_fills_the_same<std::uint16_t>(facts.layout, matrix);
      expect_streaming_fills_the_same<float>(facts.layout, matrix);
      expect_streaming_fills_the_same<double>(facts.layout, matrix);
    }
  }
}

// The sides are rounded up as each layout needs: 5 x 9 in AmpA8 keeps its 5 rows and widens to 16
// columns, while 9 x 17 in AmpB8x16 grows on both sides to 16 x 32.
TEST(Pack, PackedSizeRoundsToWholePanelsAndBlocks) {
  using blocked_data::packed_size;
  EXPECT_EQ(packed_size(BlockLayout::AmpA8, 5, 9), 5u * 16);
  EXPECT_EQ(packed_size(BlockLayout::AmpA16, 5, 16), 5u * 16);
  EXPECT_EQ(packed_size(BlockLayout::AmpB8x16, 9, 17), 16u * 32);
  EXPECT_EQ(packed_size(BlockLayout::AmpB16x16, 3, 1), 16u * 16);
  EXPECT_EQ(packed_size(BlockLayout::AmpC16, 7, 33), 7u * 48);
  EXPECT_EQ(packed_size(BlockLayout::AmpC16F16, 7, 33), 7u * 48);
  EXPECT_EQ(packed_size(BlockLayout::AmpC16, 0, 33), 0u);
  EXPECT_EQ(packed_size(BlockLayout::AmpB16x16, 7, 0), 0u);
  EXPECT_EQ(packed_size(static_cast<BlockLayout>(6), 7, 7), 0u);
  // Sizes that do not fit are reported as SIZE_MAX and not as a small wrapped number. Here the
  // product overflows; in the next call rounding up the columns already does.
  EXPECT_EQ(packed_size(BlockLayout::AmpA8, SIZE_MAX / 2, 9), SIZE_MAX);
  EXPECT_EQ(packed_size(BlockLayout::AmpA8, 1, SIZE_MAX), SIZE_MAX);
}

// Each bad call returns its error and leaves both buffers as they were.
TEST(Pack, BadCallsAreErrorsThatWriteNothing) {
  using Kind = PackError::Kind;
  const DenseMatrix matrix = blocked_data::row_major(10, 10);
  struct Case {
    const char* what;
    BlockLayout layout;
    DenseMatrix matrix;
    std::size_t matrix_elements;
    std::size_t packed_elements;
    std::size_t packed_offset;  // > 0: the packed buffer starts inside the matrix
    PackError pack_error;
    PackError unpack_error;
    std::string pack_message;
  };
  // The error carries the needed count before the given one. Ten lines with a leading dimension of
  // 12 need 9 * 12 + 10 = 118 elements, as the last line has no gap after it. The matrix is the
  // source when packing and the destination when unpacking, so the same short buffer gives a
  // different error each way.
  const Case cases[] = {
      {"invalid layout", static_cast<BlockLayout>(9), matrix, 100, 256, 0,
       {Kind::InvalidLayout, 0, 9}, {Kind::InvalidLayout, 0, 9}, "invalid block layout 9"},
      {"row-major leading dimension", BlockLayout::AmpA8, {10, 10, MatrixOrder::RowMajor, 9},
       100, 160, 0, {Kind::LeadingDimensionTooSmall, 10, 9},
       {Kind::LeadingDimensionTooSmall, 10, 9},
       "leading dimension 9 is below the length of a line, 10"},
      {"column-major leading dimension", BlockLayout::AmpA8,
       {12, 10, MatrixOrder::ColumnMajor, 10}, 120, 192, 0,
       {Kind::LeadingDimensionTooSmall, 12, 10}, {Kind::LeadingDimensionTooSmall, 12, 10},
       "leading dimension 10 is below the length of a line, 12"},
      {"matrix short by one", BlockLayout::AmpB16x16, {10, 10, MatrixOrder::RowMajor, 12}, 117,
       256, 0, {Kind::SourceTooSmall, 118, 117}, {Kind::DestinationTooSmall, 118, 117},
       "the source holds 117 elements, 118 needed"},
      {"packed short by one", BlockLayout::AmpB16x16, matrix, 100, 255, 0,
       {Kind::DestinationTooSmall, 256, 255}, {Kind::SourceTooSmall, 256, 255},
       "the destination holds 255 elements, 256 needed"},
      {"overlap", BlockLayout::AmpC16, matrix, 100, 160, 99, {Kind::Overlap},
       {Kind::Overlap}, "the source and the destination overlap"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.what);
    // Both buffers lie in one allocation with a spare element at the end, so a single comparison
    // with the copy finds a write to either buffer or just past them.
    std::vector<float> memory(bad.packed_offset + bad.matrix_elements + bad.packed_elements + 1);
    for (std::size_t index = 0; index < memory.size(); ++index) {
      memory[index] = value_for<float>(index);
    }
    const std::vector<float> before = memory;
    const std::span<float> matrix_side(memory.data(), bad.matrix_elements);
    // Without an offset the packed buffer begins right after the matrix and shares no element with
    // it. In the overlap case it begins at 99, the matrix's last element.
    const std::size_t packed_start =
        bad.packed_offset > 0 ? bad.packed_offset : bad.matrix_elements;
    const std::span<float> packed_side(memory.data() + packed_start, bad.packed_elements);
    const auto packing = blocked_data::pack<float>(bad.layout, bad.matrix, matrix_side,
                                                   packed_side);
    ASSERT_FALSE(packing);
    EXPECT_EQ(packing.error(), bad.pack_error);
    EXPECT_EQ(describe(packing.error()), bad.pack_message);
    const auto unpacking = blocked_data::unpack<float>(bad.layout, packed_side, bad.matrix,
                                                       matrix_side);
    ASSERT_FALSE(unpacking);
    EXPECT_EQ(unpacking.error(), bad.unpack_error);
    EXPECT_TRUE(same_bits(memory, before));
  }
}

TEST(Pack, AnEmptyMatrixPacksToAnEmptyBuffer) {
  for (const auto& facts : blocked_data::layout_facts) {
    // No rows, no columns and neither are each tried. Empty spans must be accepted as success, not
    // reported as too small.
    for (const DenseMatrix matrix : {blocked_data::row_major(0, 7), blocked_data::row_major(7, 0),
                                     blocked_data::column_major(0, 0)}) {
      EXPECT_EQ(blocked_data::packed_size(facts.layout, matrix.rows, matrix.columns), 0u);
      EXPECT_TRUE(blocked_data::pack<float>(facts.layout, matrix, {}, {}));
      EXPECT_TRUE(blocked_data::unpack<float>(facts.layout, {}, matrix, {}));
    }
  }
}

TEST(Pack, ThePathSettingNamesAPathThisProcessorRuns) {
  using Kind = PackError::Kind;
  EXPECT_EQ(*blocked_data::path_from_setting(nullptr), blocked_data::fastest_path());
  EXPECT_EQ(*blocked_data::path_from_setting(""), blocked_data::fastest_path());
  for (const KernelPath path : blocked_data::kernel_paths) {
    // The name is copied into a std::string to give it the terminating zero a C string needs. The
    // temporary lives until the call has returned.
    const auto chosen = blocked_data::path_from_setting(std::string(name_of(path)).c_str());
    if (blocked_data::path_available(path)) {
      EXPECT_EQ(*chosen, path);
    } else {
      ASSERT_FALSE(chosen);
      // A known name that cannot run here has its own error, which carries the path, and does not
      // fall back to another one.
      EXPECT_EQ(chosen.error(), (PackError{.kind = Kind::PathUnavailable, .path = path}));
    }
  }
  // "avx" begins two of the known names but equals neither, so a prefix is not enough.
  const auto unknown = blocked_data::path_from_setting("avx");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, Kind::UnknownPathSetting);
  EXPECT_EQ(describe(unknown.error()), "TOV_LAYOUT_PATH names no path: portable, avx2 or avx512");
  EXPECT_EQ(describe(PackError{.kind = Kind::PathUnavailable, .path = KernelPath::Avx512}),
            "this processor does not run the avx512 path");
  // The portable path must be there on any processor, which also keeps the loops over available
  // paths from running zero times.
  EXPECT_TRUE(blocked_data::path_available(KernelPath::Portable));
}

}  // namespace
