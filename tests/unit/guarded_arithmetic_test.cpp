/*
 * Drives the four 16-bit guards directly, once at the largest result or smallest divisor they
 * accept and once just past it. The calls are stored as functions so that failure_raised_by can
 * run them later and hand back the failure. Plain results are checked at the end.
 */
#include "tov/guarded_arithmetic.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "support/failure_capture.hpp"
#include "support/source_text.hpp"

namespace {

using u16 = std::uint16_t;
using tov::testing::failure_raised_by;

// Must match this file's own path, since the failing calls are made here and their locations are
// looked up in it.
const std::string this_file = "tests/unit/guarded_arithmetic_test.cpp";

// Each guard raises its message at the guarded call, and lets the largest
// result that fits through. The mapping cannot reach the add and remainder
// guards, so they are driven here directly.
TEST(GuardedArithmetic, EachGuardRaisesItsMessageAtTheCallAndOnlyPastItsLimit) {
  struct Case {
    std::function<u16()> at_limit;
    std::function<u16()> past_limit;
    // The start of the failing call as written in the table, long enough to differ from the
    // passing one. Division and remainder need the second operand too, because both calls begin
    // with u16{7}.
    std::string call;
    std::string message;
  };
  const std::vector<Case> cases{
      {[] { return tov::checked_mul(u16{255}, u16{257}); },
       [] { return tov::checked_mul(u16{256}, u16{256}); }, "tov::checked_mul(u16{256}",
       "attempt to multiply with overflow"},
      {[] { return tov::checked_add(u16{65534}, u16{1}); },
       [] { return tov::checked_add(u16{65535}, u16{1}); }, "tov::checked_add(u16{65535}",
       "attempt to add with overflow"},
      {[] { return tov::checked_div(u16{7}, u16{1}); },
       [] { return tov::checked_div(u16{7}, u16{0}); }, "tov::checked_div(u16{7}, u16{0}",
       "attempt to divide by zero"},
      {[] { return tov::checked_rem(u16{7}, u16{1}); },
       [] { return tov::checked_rem(u16{7}, u16{0}); }, "tov::checked_rem(u16{7}, u16{0}",
       "attempt to calculate the remainder with a divisor of zero"},
  };
  for (const auto& guard : cases) {
    SCOPED_TRACE(guard.message);
    EXPECT_FALSE(failure_raised_by([&] { (void)guard.at_limit(); }));
    const auto failure = failure_raised_by([&] { (void)guard.past_limit(); });
    // Stops the whole test when no failure came back, since the next lines dereference it.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, guard.message);
    EXPECT_EQ(failure->location, tov::testing::call_location(this_file, guard.call));
  }
  // 255 * 257 is exactly 65535, the largest 16-bit value, while 256 * 256 is 65536, one too many.
  EXPECT_EQ(tov::checked_mul(u16{255}, u16{257}), 65535);
  EXPECT_EQ(tov::checked_add(u16{65534}, u16{1}), 65535);
  EXPECT_EQ(tov::checked_div(u16{7}, u16{2}), 3);
  EXPECT_EQ(tov::checked_rem(u16{7}, u16{2}), 1);
}

}  // namespace
