// A program on the installed runner that calls every function the runner's
// libraries export, built by each compiler against one installed prefix: the
// public headers must give every compiler the same types and symbols.

#include <tov/runner.hpp>

#include <array>
#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace package {

using u16 = std::uint16_t;

// It has equality but no stream operator, so a failed comparison can show only its bytes. The text
// expected below, 02 00 00 00 for the value 2, is that of a 4-byte little-endian int.
struct Opaque {
  int value;
  bool operator==(const Opaque&) const = default;
};

// Every assertion failing once, each out-of-line part of it called: the
// texts of values, the messages, the expected failure.
TOV_CHECK(package, assertions_fail_with_their_values) {
  // The text need only be part of the failure's message, so each call below names just the piece
  // that its kind of value or failure decides.
  const auto fails = [](auto assertion, std::string_view text) {
    tov::check_raises_failure(assertion, text);
  };
  fails([] { tov::check_equal(std::string("a\n"), "b"); }, "left: \"a\\n\"");
  fails([] { tov::check_not_equal(0.5f, 0.5f); }, "left: 0.5");
  fails([] { tov::check_less(2.5L, 1.0L); }, "left: 2.5");
  fails([] { tov::check_greater('a', 'b'); }, "left: 'a'");
  fails([] { tov::check_less_equal(3u, 2u); }, "left: 3");
  fails([] { tov::check_equal(Opaque{2}, Opaque{1}); }, "left: {4-byte object <02 00 00 00>}");
  // An empty optional orders below one that holds a value, so "greater or equal" fails here.
  fails([] { tov::check_greater_equal(std::optional<int>{}, std::optional<int>{1}); },
        "left: nullopt");
  fails([] { tov::check_equal(std::vector<int>{1}, std::vector<int>{}); }, "left: [1]");
  // The address differs from run to run, so only its prefix is expected.
  fails([] { tov::check_equal(&std::cout, static_cast<std::ostream*>(nullptr)); }, "left: 0x");
  fails([] { tov::check_equal(std::runtime_error("x").what(), "y"); }, "right: \"y\"");
  fails([] { TOV_CHECK_THAT(1 + 1 == 3); }, "assertion failed: 1 + 1 == 3");
  fails([] { tov::check_near(1.0, 2.0, {.absolute = 0.5}); }, "difference: 1");
  // The next three calls take the three ways this assertion can fail: nothing thrown, another type
  // thrown, and the right type with a message that lacks the text.
  fails([] { tov::check_throws<std::out_of_range>([] {}); }, "none was thrown");
  fails([] { tov::check_throws<std::out_of_range>([] { throw std::runtime_error("x"); }); },
        "thrown: std::runtime_error");
  fails([] { tov::check_throws<std::runtime_error>([] { throw std::runtime_error("x"); }, "y"); },
        "contains \"y\"");
  // The inner call is given an action that raises nothing, so it fails itself, and the outer one
  // inside `fails` takes that failure as the expected one.
  fails([] { tov::check_raises_failure([] {}); }, "none was raised");
  // A message under each failure, formatted only then.
  const int row = 3;
  fails([&] { tov::check_equal(1, 2, tov::message("row ", row)); }, "right: 2\nmessage: row 3");
  fails([&] { TOV_CHECK_MESSAGE(row == 4, "row ", row); }, "right: 4\nmessage: row 3");
  fails(
      [&] {
        tov::check_elements_equal(std::vector<int>{1}, std::vector<int>{2},
                                  tov::message("panel ", row));
      },
      "message: panel 3");
  // The floats 1.0 and 2.0 lie 8388608 representable steps apart, far beyond the limit of 1.
  fails([&] { tov::check_ulp(1.0f, 2.0f, 1, tov::message("sum")); }, "message: sum");
  fails([&] { tov::raise_failure("no rows", tov::message("in ", row)); }, "no rows\nmessage: in 3");
  // This comparison holds and stands outside `fails`, so a failure raised here would be the
  // check's own.
  tov::check_equal(1, 1, tov::message("never formatted"));
}

struct Panel {
  std::vector<int> data;
};

template <typename T>
struct Typed {
  // The braces give an int the value 0; without them it would be indeterminate and could not be
  // compared with CheckType{}.
  T value{};
};

// The constructor fails each time, since 0 is not 1, so a check on this fixture ends before its
// body.
struct NoDevice {
  NoDevice() { tov::check_equal(0, 1, tov::message("no device")); }
};

// One row, shared by both table checks below: the first sizes its data by it, the second never
// gets to use it.
inline constexpr int panel_rows[] = {16};

// The type list stands in parentheses so that the preprocessor takes it as one argument, however
// many commas it holds.
TOV_CHECK_TYPES_F(package, counts_on_a_fixture, Typed, (int)) {
  tov::check_equal(fixture.value, CheckType{});
}

TOV_CHECK_TABLE_F(package, fills_on_a_fixture, Panel, panel_rows) {
  fixture.data.resize(static_cast<std::size_t>(row));
  tov::check_equal(fixture.data.size(), 16u);
}

// The body is empty because the fixture's constructor has already failed; the check passes by that
// failure's message.
TOV_CHECK_TABLE_F(package, fails_in_its_set_up, NoDevice, panel_rows,
                  tov::should_fail("message: no device")) {}

TOV_CHECK(package, each_guard_passes_at_its_limit) {
  // 255 * 257 is 65535, exactly the largest 16-bit value, so the guard must let it through.
  tov::check_equal(tov::checked_mul(u16{255}, u16{257}), u16{65535});
  tov::check_equal(tov::checked_add(u16{65534}, u16{1}), u16{65535});
  tov::check_equal(tov::checked_div(u16{7}, u16{2}), u16{3});
  tov::check_equal(tov::checked_rem(u16{7}, u16{2}), u16{1});
}

// 256 * 256 is 65536, one more than 16 bits hold. Plain arithmetic would promote both to int and
// lose the overflow only when the result is stored.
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
    // This has to be called inside the handler, while the exception is still the current one; the
    // text is kept outside for the comparison.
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

// A single check is listed by its name with `_check`, a typed or table one with `_checks`. main
// runs just this list, so a check added above must be added here too.
constexpr auto checks = tov::check_list(
    assertions_fail_with_their_values_check, counts_on_a_fixture_checks,
    each_guard_passes_at_its_limit_check, fails_in_its_set_up_checks, fills_on_a_fixture_checks,
    guard_raises_past_its_limit_check, helper_thread_prints_and_joins_check,
    names_a_foreign_exception_check, raises_a_failure_check, returns_success_check);

}  // namespace package

int main() {
  tov::run_check_list(package::checks.data(), package::checks.size(), tov::RunnerTuning{});
}
