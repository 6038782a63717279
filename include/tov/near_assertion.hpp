#pragma once

#include "tov/language_version.hpp"

#include "tov/assertion_message.hpp"
#include "tov/check_failure.hpp"
#include "tov/detail/message_ref.hpp"

namespace tov {

// How far apart two floating-point values may be and still count as equal:
// |left - right| <= max(absolute, relative * max(|left|, |right|)).
struct Tolerance {
  double absolute = 0.0;
  double relative = 0.0;
};

// Raises a check failure at the call unless `left` and `right` are equal
// within `tolerance` (infinities only to themselves, NaN to nothing):
//
//   tov::check_near(0.1 + 0.2, 0.31, {.relative = 1e-3});
//
//   assertion `|left - right| <= tolerance` failed
//         left: 0.30000000000000004
//        right: 0.31
//   difference: 0.009999999999999953
//    tolerance: 0.00031 (absolute 0, relative 0.001)
//
// Both forms are out of line, one call either way; expect_near reports the
// same and goes on. Either takes a message (tov::message) before the
// location.
void check_near(double left, double right, Tolerance tolerance,
                SourceLocation location = TOV_CURRENT_LOCATION);
void expect_near(double left, double right, Tolerance tolerance,
                 SourceLocation location = TOV_CURRENT_LOCATION);
void check_near(double left, double right, Tolerance tolerance, detail::MessageRef message,
                SourceLocation location = TOV_CURRENT_LOCATION);
void expect_near(double left, double right, Tolerance tolerance, detail::MessageRef message,
                 SourceLocation location = TOV_CURRENT_LOCATION);

}  // namespace tov
