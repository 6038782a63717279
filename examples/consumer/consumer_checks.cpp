// Three checks on the installed runner: one passes, one prints and fails,
// one is ignored. The program's entry runs them.

#include <cstdint>
#include <iostream>
#include <tov/runner.hpp>

namespace consumer {

TOV_CHECK(consumer, adds_without_overflow) {
  tov::check_equal(tov::checked_add<std::uint16_t>(40000, 25535), std::uint16_t{65535});
}

TOV_CHECK(consumer, not_yet, tov::ignored("waits for the next kernel")) {}

TOV_CHECK(consumer, prints_then_fails) {
  std::cout << "checking the impossible\n";
  tov::check_that(1 + 1 == 3, "1 + 1 == 3");
}

constexpr auto checks =
    tov::check_list(adds_without_overflow_check, not_yet_check, prints_then_fails_check);

}  // namespace consumer

int main() { tov::run_check_list(consumer::checks); }
