// Packing through the layout library under Bazel: every layout, both
// orders, there and back.
#include <blocked_data/layout_facts.hpp>
#include <blocked_data/pack.hpp>
#include <cstddef>
#include <cstdint>
#include <tov/runner.hpp>
#include <vector>

// The sizes 21 and 37 are odd, so a block of even height or width cannot divide them and edge
// blocks are partly filled.
TOV_CHECK(packs, every_layout_there_and_back) {
  using namespace blocked_data;
  for (const auto& facts : layout_facts) {
    for (const DenseMatrix matrix : {row_major(21, 37), column_major(21, 37)}) {
      std::vector<std::int16_t> values(matrix.extent());
      for (std::size_t index = 0; index < values.size(); ++index) {
        // Values start at 1 because both buffers below start as zeros: an element never written
        // back then shows as a difference. The largest, 21 * 37 = 777, fits 16 bits.
        values[index] = static_cast<std::int16_t>(index + 1);
      }
      std::vector<std::int16_t> packed(packed_size(facts.layout, 21, 37));
      TOV_CHECK_THAT(pack<std::int16_t>(facts.layout, matrix, values, packed).has_value());
      std::vector<std::int16_t> back(values.size());
      TOV_CHECK_THAT(unpack<std::int16_t>(facts.layout, packed, matrix, back).has_value());
      TOV_CHECK_THAT(back == values);
    }
  }
}

int main() { tov::run_registered_checks(); }
