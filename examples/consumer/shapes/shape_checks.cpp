// The library's checks, beside its code: nothing in the program names this
// file, so the program links the library whole (tov_link_check_libraries).

#include <tov/runner.hpp>

#include "shapes/shape.hpp"

namespace shapes {

TOV_CHECK(shapes, counts_elements) {
  tov::check_equal(element_count({8, 16}), 128);
  tov::check_equal(Shape{8, 16}, Shape{8, 16});
}

TOV_CHECK(shapes, refuses_a_count_past_16_bits) {
  tov::check_raises_failure([] { (void)element_count({256, 256}); }, "multiply with overflow");
}

}  // namespace shapes
