#include "self_check/checks.hpp"

#include "blocked_data/block_coordinates.hpp"
#include "self_check/layout_bijection.hpp"
#include "tov/check_registration.hpp"

namespace tests {

TOV_CHECK(tests, amp_block_layouts_are_bijections) {
  // A lambda rather than the function's address, so the mapping is inlined.
  self_check::check_layouts_are_bijections([](blocked_data::BlockLayout layout,
                                              std::uint16_t rows, std::uint16_t columns,
                                              std::uint16_t linear) {
    return blocked_data::block_coordinates(layout, rows, columns, linear);
  });
}

namespace {
constexpr auto listed = tov::check_list(amp_block_layouts_are_bijections_check);
}  // namespace

const std::span<const tov::CheckDescriptor* const> checks = listed;

}  // namespace tests
