// The failures the assertions raise, composed out of line so that the
// templates at each call stay small.

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "check_failure/check_context.hpp"
#include "process/demangle.hpp"
#include "tov/detail/assertion_handler.hpp"
#include "tov/detail/comparison.hpp"
#include "tov/detail/expression.hpp"
#include "tov/exception_assertions.hpp"
#include "tov/failure_assertions.hpp"
#include "tov/near_assertion.hpp"
#include "tov/value_text.hpp"

namespace tov {
namespace {

std::string left_and_right(const std::string& left, const std::string& right) {
  return "\n  left: " + left + "\n right: " + right;
}

std::string type_name(const std::type_info& type) { return demangle(type.name()); }

// The larger of the two allowances wins. With absolute 0.01 and relative 0.001, comparing 100 and
// 200 allows max(0.01, 0.001 * 200) = 0.2; near zero the relative part shrinks away and the
// absolute one decides.
double allowed_difference(double left, double right, Tolerance tolerance) {
  return std::max(tolerance.absolute,
                  tolerance.relative * std::max(std::fabs(left), std::fabs(right)));
}

// A null text gives an empty string, so the whole line disappears from the report, while an empty
// but non-null text still shows as a quoted empty message.
std::string message_line(const char* what) {
  return what == nullptr ? std::string() : "\n message: " + quoted_text(what);
}

// Equal values pass whatever the tolerance, infinities included; NaN fails
// every comparison.
bool near_enough(double left, double right, Tolerance tolerance) {
  // The equality test is what lets two equal infinities pass: their difference is NaN, and NaN <=
  // tolerance is false.
  return left == right || std::fabs(left - right) <= allowed_difference(left, right, tolerance);
}

// Shows the tolerance that was in force, computed again from the same inputs, beside the two
// settings it came from, so a reader can tell which of them decided.
std::string near_failure_message(double left, double right, Tolerance tolerance) {
  return "assertion `|left - right| <= tolerance` failed\n      left: " + floating_text(left) +
         "\n     right: " + floating_text(right) +
         "\ndifference: " + floating_text(std::fabs(left - right)) +
         "\n tolerance: " + floating_text(allowed_difference(left, right, tolerance)) +
         " (absolute " + floating_text(tolerance.absolute) + ", relative " +
         floating_text(tolerance.relative) + ")";
}

std::string nothing_thrown_message(const std::type_info& expected) {
  return "assertion failed: expected an exception of type " + type_name(expected) +
         ", none was thrown";
}

// Inside a catch handler: names the exception being handled.
std::string other_exception_message(const std::type_info& expected) {
  if (handling_thread_exit()) throw;  // pthread_exit: the thread must go on ending
  // Asking the runtime for the type also names thrown values that are not a std::exception, such
  // as an int.
  const std::type_info* thrown = abi::__cxa_current_exception_type();
  std::string what;
  bool standard = false;
  try {
    // Rethrows the exception being handled only to sort it by type. Both handlers below end it
    // here, so nothing escapes and the caller's handler still has its exception.
    throw;
  } catch (const std::exception& exception) {
    what = exception.what();
    // Keeps a std::exception whose text is empty apart from a thrown value that has no text at
    // all.
    standard = true;
  } catch (...) {
    // Only a std::exception carries a message to show.
  }
  return "assertion failed: expected an exception of type " + type_name(expected) +
         "\n  thrown: " + (thrown != nullptr ? type_name(*thrown) : "unknown") +
         message_line(standard ? what.c_str() : nullptr);
}

// Apart, so that the near assertions' own frames build no message.
[[gnu::noinline, gnu::cold]] void near_failed(detail::OnFailure on_failure, double left,
                                              double right, Tolerance tolerance,
                                              detail::FailureSite site) {
  detail::assertion_failed(on_failure, near_failure_message(left, right, tolerance), site);
}

void assert_near(detail::OnFailure on_failure, double left, double right, Tolerance tolerance,
                 detail::FailureSite site) {
  // A passing assertion costs only this comparison; the texts are built after it has failed.
  if (!near_enough(left, right, tolerance)) [[unlikely]] {
    near_failed(on_failure, left, right, tolerance, site);
  }
}

}  // namespace

// For the operation "==" with the texts "1" and "2", the first line reads "assertion `left ==
// right` failed" and the two values follow on lines of their own.
std::string detail::comparison::failure_message(std::string_view operation,
                                                const std::string& left,
                                                const std::string& right) {
  return "assertion `left " + std::string(operation) + " right` failed" +
         left_and_right(left, right);
}

// Shows the expression's own text where the comparison form writes "left" and "right".
std::string detail::expression::failure_message(std::string_view text, const std::string& left,
                                                const std::string& right) {
  return "assertion failed: " + std::string(text) + left_and_right(left, right);
}

void detail::that_failed(OnFailure on_failure, std::string_view condition_text, FailureSite site) {
  assertion_failed(on_failure, "assertion failed: " + std::string(condition_text), site);
}

// With Stop, a failure does not return here, so the code after the call can rely on the values
// being near.
void check_near(double left, double right, Tolerance tolerance, SourceLocation location) {
  assert_near(detail::OnFailure::Stop, left, right, tolerance, location);
}

// With GoOn, a failure is recorded and control returns, so the code after the call also runs with
// values that are too far apart.
void expect_near(double left, double right, Tolerance tolerance, SourceLocation location) {
  assert_near(detail::OnFailure::GoOn, left, right, tolerance, location);
}

// The message goes on a line of its own after the numbers; an empty one adds nothing.
void check_near(double left, double right, Tolerance tolerance, detail::MessageRef message,
                SourceLocation location) {
  assert_near(detail::OnFailure::Stop, left, right, tolerance, {location, message});
}

void expect_near(double left, double right, Tolerance tolerance, detail::MessageRef message,
                 SourceLocation location) {
  assert_near(detail::OnFailure::GoOn, left, right, tolerance, {location, message});
}

// Needs no exception in flight, unlike other_exception_thrown, because the message is made from
// the expected type alone.
void detail::nothing_thrown(OnFailure on_failure, const std::type_info& expected,
                            FailureSite site) {
  assertion_failed(on_failure, nothing_thrown_message(expected), site);
}

// Call it only from inside a catch handler: composing the message rethrows the current exception,
// and a bare throw with none active ends in std::terminate. When the thread is ending through
// pthread_exit, that unwinding goes on from here and no failure is reported.
void detail::other_exception_thrown(OnFailure on_failure, const std::type_info& expected,
                                    FailureSite site) {
  assertion_failed(on_failure, other_exception_message(expected), site);
}

void detail::exception_text(OnFailure on_failure, const std::type_info& thrown, const char* what,
                            std::string_view expected_text, FailureSite site) {
  // A case-sensitive substring search, so an empty expected text accepts any message. A null
  // `what` fails even then, as there is no message to search.
  if (what != nullptr && std::string_view(what).find(expected_text) != std::string_view::npos) {
    return;
  }
  assertion_failed(on_failure,
                   "assertion failed: expected an exception whose message contains " +
                       quoted_text(expected_text) + "\n  thrown: " + type_name(thrown) +
                       message_line(what),
                   site);
}

// Hands back the caught failure's message so the caller can look at it further. An absent
// `message` means that no failure was raised, which is different from one raised with an empty
// text.
std::string detail::raised_failure_message(OnFailure on_failure,
                                           const std::optional<std::string>& message,
                                           std::string_view expected_text, FailureSite site) {
  if (!message) {
    assertion_failed(on_failure, "assertion failed: expected a check failure, none was raised",
                     site);
    // Reached only with GoOn, since Stop leaves by raising; the caller then gets an empty string.
    return {};
  }
  if (message->find(expected_text) == std::string::npos) {
    assertion_failed(on_failure,
                     "assertion failed: expected a check failure whose message contains " +
                         quoted_text(expected_text) + "\n message: " + quoted_text(*message),
                     site);
  }
  // With GoOn, a message that lacks the expected text is returned as well, after the failure is
  // recorded.
  return *message;
}

}  // namespace tov
