// Checks of numbers: guarded arithmetic, comparisons, approximate equality,
// failures expected; one is ignored and one fails on purpose.

#include <cstdint>
#include <iostream>
#include <tov/runner.hpp>

namespace consumer {

TOV_CHECK(consumer, adds_without_overflow) {
  tov::check_equal(tov::checked_add<std::uint16_t>(40000, 25535), std::uint16_t{65535});
}

TOV_CHECK(consumer, overflow_is_a_failure) {
  tov::check_raises_failure([] { (void)tov::checked_mul<std::uint8_t>(16, 16); },
                            "attempt to multiply with overflow");
}

TOV_CHECK(consumer, sums_are_near_enough) {
  tov::check_not_equal(0.1 + 0.2, 0.3);
  tov::check_near(0.1 + 0.2, 0.3, {.absolute = 1e-12});
  tov::check_less_equal(-1, 1u);  // integers compare by value
}

TOV_CHECK(consumer, not_yet, tov::ignored("waits for the next kernel")) {}

TOV_CHECK(consumer, prints_then_fails) {
  std::cout << "checking the impossible\n";
  const int rows = 2;
  TOV_CHECK_THAT(rows + 1 == 3 * rows);
}

}  // namespace consumer
