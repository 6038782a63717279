// A program on the installed runner that calls every function the runner's
// libraries export, built by each compiler against one installed prefix: the
// public headers must give every compiler the same types and symbols.

#include <tov/runner.hpp>

#include <array>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>

namespace package {

using u16 = std::uint16_t;

TOV_CHECK(package, each_guard_passes_at_its_limit) {
  tov::check_equal(tov::checked_mul(u16{255}, u16{257}), u16{65535});
  tov::check_equal(tov::checked_add(u16{65534}, u16{1}), u16{65535});
  tov::check_equal(tov::checked_div(u16{7}, u16{2}), u16{3});
  tov::check_equal(tov::checked_rem(u16{7}, u16{2}), u16{1});
}

TOV_CHECK(package, guard_raises_past_its_limit,
          tov::should_fail("attempt to multiply with overflow")) {
  (void)tov::checked_mul(u16{256}, u16{256});
}

TOV_CHECK(package, helper_thread_prints_and_joins) {
  tov::HelperThread helper([] { std::cout << "printed by the helper\n"; });
  tov::check_that(!helper.join(), "!helper.join()");
}

TOV_CHECK(package, names_a_foreign_exception) {
  std::string description;
  try {
    throw std::runtime_error("thrown on purpose");
  } catch (...) {
    description = tov::describe_current_exception();
  }
  tov::check_that(
      description == "uncaught exception of type std::runtime_error: thrown on purpose",
      "description == \"uncaught exception of type std::runtime_error: thrown on purpose\"");
}

TOV_CHECK(package, raises_a_failure, tov::should_fail("raised on purpose")) {
  tov::raise_failure("raised on purpose");
}

TOV_CHECK_RESULT(package, returns_success) { return tov::EntryResult::success(); }

constexpr auto checks = tov::check_list(each_guard_passes_at_its_limit_check,
                                        guard_raises_past_its_limit_check,
                                        helper_thread_prints_and_joins_check,
                                        names_a_foreign_exception_check, raises_a_failure_check,
                                        returns_success_check);

}  // namespace package

int main() {
  tov::run_check_list(package::checks.data(), package::checks.size(), tov::RunnerTuning{});
}
