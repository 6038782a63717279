// The self-check's one check, registered as the module `tests`.

#include "self_check/layout_bijection.hpp"
#include "tov/check_registration.hpp"

namespace tests {

TOV_CHECK(tests, amp_block_layouts_are_bijections) {
  self_check::check_layouts_are_bijections(self_check::runtime_mapping);
}

}  // namespace tests
