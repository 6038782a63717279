#include "self_check/checks.hpp"

#include "self_check/layout_bijection.hpp"
#include "tov/check_registration.hpp"

namespace tests {

TOV_CHECK(tests, amp_block_layouts_are_bijections) {
  self_check::check_layouts_are_bijections(self_check::runtime_mapping);
}

namespace {
constexpr auto listed = tov::check_list(amp_block_layouts_are_bijections_check);
}  // namespace

const std::span<const tov::CheckDescriptor* const> checks = listed;

}  // namespace tests
