// A program of the runtime on the installed layout package: packs a matrix
// into three layouts, reads the buffer against block_coordinates, unpacks it
// back, and shows a refused call.

#include <blocked_data/block_coordinates.hpp>
#include <blocked_data/pack.hpp>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
  using namespace blocked_data;
  constexpr std::size_t rows = 5;
  constexpr std::size_t columns = 20;
  const DenseMatrix matrix = row_major(rows, columns);
  std::vector<float> values(rows * columns);
  for (std::size_t index = 0; index < values.size(); ++index) {
    values[index] = static_cast<float>(index);
  }
  for (const BlockLayout layout : {BlockLayout::AmpA8, BlockLayout::AmpB8x16, BlockLayout::AmpC16}) {
    std::vector<float> packed(packed_size(layout, rows, columns));
    if (const auto done = pack<float>(layout, matrix, values, packed); !done) {
      std::printf("error: %s\n", describe(done.error()).c_str());
      return 1;
    }
    // The buffer holds the padded shape: a B layout's rows rounded up to
    // whole blocks.
    const auto padded_rows =
        static_cast<std::uint16_t>(padded_shape(*facts_of(layout), rows, columns).rows);
    const Coordinates held = block_coordinates(layout, padded_rows, columns, 17);
    std::vector<float> back(values.size());
    if (const auto done = unpack<float>(layout, packed, matrix, back); !done) {
      std::printf("error: %s\n", describe(done.error()).c_str());
      return 1;
    }
    std::printf("%s: %zu elements, index 17 holds (%u, %u) = %g, unpacked %s\n",
                std::string(name_of(layout)).c_str(), packed.size(), unsigned{held.row},
                unsigned{held.column}, static_cast<double>(packed[17]),
                back == values ? "whole" : "wrong");
  }
  std::vector<float> small(10);
  const auto refused = pack<float>(BlockLayout::AmpA8, matrix, values, small);
  std::printf("too small: %s\n", refused ? "packed" : describe(refused.error()).c_str());
}
