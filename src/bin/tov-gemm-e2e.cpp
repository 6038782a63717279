// The self-check build of the end-to-end matrix-multiply program: its entry
// runs the registered checks and nothing else.

#include <array>

#include "bin/layout_bijection.hpp"
#include "blocked_data/block_coordinates.hpp"
#include "runner/run_check_list.hpp"

namespace tests {

void amp_block_layouts_are_bijections() {
  // A lambda rather than the function's address, so the mapping is inlined.
  check_layouts_are_bijections([](blocked_data::BlockLayout layout, std::uint16_t rows,
                                  std::uint16_t columns, std::uint16_t linear) {
    return blocked_data::block_coordinates(layout, rows, columns, linear);
  });
}

// The span is where the check function's name stands above: line, and
// columns from its first character to just past its last.
constexpr tov::CheckDescriptor amp_block_layouts_are_bijections_descriptor{
    .name = "tests::amp_block_layouts_are_bijections",
    .ignore = false,
    .ignore_message = std::nullopt,
    .source_file = __FILE__,
    .start_line = 12,
    .start_column = 6,
    .end_line = 12,
    .end_column = 38,
    .should_fail = {},
    .compile_fail = false,
    .build_only = false,
    .kind = tov::CheckKind::Other,
    .entry = {tov::CheckEntry::Kind::Check,
              [] {
                amp_block_layouts_are_bijections();
                return tov::EntryResult::success();
              }},
};

// Sorted by name.
constexpr std::array<const tov::CheckDescriptor*, 1> checks{
    &amp_block_layouts_are_bijections_descriptor};

}  // namespace tests

int main() { tov::run_check_list(tests::checks.data(), tests::checks.size()); }
