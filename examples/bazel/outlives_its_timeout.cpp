// A check that sleeps past the test's timeout: Bazel's SIGTERM makes the
// runner name it.

#include <chrono>
#include <thread>
#include <tov/runner.hpp>

namespace slow {

TOV_CHECK(slow, passes_at_once) {}
TOV_CHECK(slow, sleeps_a_minute) { std::this_thread::sleep_for(std::chrono::minutes(1)); }

constexpr auto checks = tov::check_list(passes_at_once_check, sleeps_a_minute_check);

}  // namespace slow

int main() { tov::run_check_list(slow::checks); }
