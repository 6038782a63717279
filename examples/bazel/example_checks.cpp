// Nine checks that pass, for Bazel to split between four shards.

#include <cstdint>
#include <tov/runner.hpp>

namespace example {

// 40000 + 25535 is exactly 65535, the largest 16-bit value, so the guarded sum must still succeed;
// one more would overflow.
TOV_CHECK(example, adds_at_the_limit) {
  tov::check_equal(tov::checked_add<std::uint16_t>(40000, 25535), std::uint16_t{65535});
}
TOV_CHECK(example, adds_small) { tov::check_equal(tov::checked_add<std::uint16_t>(2, 3), std::uint16_t{5}); }
TOV_CHECK(example, counts_bits) { tov::check_equal(__builtin_popcount(0xF0u), 4); }
TOV_CHECK(example, divides) { tov::check_equal(12 / 4, 3); }
// 255 * 257 is 65535, again the 16-bit maximum, reached without overflow.
TOV_CHECK(example, multiplies) {
  tov::check_equal(tov::checked_mul<std::uint16_t>(255, 257), std::uint16_t{65535});
}
TOV_CHECK(example, not_yet, tov::ignored("waits for the next kernel")) {}
TOV_CHECK(example, shifts) { tov::check_equal(1u << 10, 1024u); }
TOV_CHECK(example, subtracts) { tov::check_equal(10 - 4, 6); }
TOV_CHECK(example, takes_remainders) { tov::check_equal(17 % 5, 2); }

// The runner gets this list from main, so a new check must be added here too, under its name with
// _check appended; the entries stand in alphabetical order.
constexpr auto checks = tov::check_list(adds_at_the_limit_check, adds_small_check, counts_bits_check,
                                        divides_check, multiplies_check, not_yet_check, shifts_check,
                                        subtracts_check, takes_remainders_check);

}  // namespace example

int main() { tov::run_check_list(example::checks); }
