// Five checks, one of which fails on purpose: Bazel reports the one shard
// that ran it as failed, the others as passed.

#include <tov/runner.hpp>

namespace on_purpose {

TOV_CHECK(on_purpose, first) {}
TOV_CHECK(on_purpose, fourth) {}
TOV_CHECK(on_purpose, second) {}
TOV_CHECK(on_purpose, that_fails) { tov::check_that(1 + 1 == 3, "1 + 1 == 3"); }
TOV_CHECK(on_purpose, third) {}

constexpr auto checks =
    tov::check_list(first_check, fourth_check, second_check, that_fails_check, third_check);

}  // namespace on_purpose

int main() { tov::run_check_list(on_purpose::checks); }
