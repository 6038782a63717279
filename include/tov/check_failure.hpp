#pragma once

#include "tov/language_version.hpp"

#include <string>

#include "tov/detail/message_ref.hpp"
#include "tov/source_location.hpp"

namespace tov {

// The one way a check ends early. Deliberately not a std::exception, so that a
// check's `catch (const std::exception&)` cannot swallow it: only the runner's
// boundary (or the thread helper's) catches it.
class CheckFailure {
 public:
  CheckFailure(std::string message, SourceLocation location)
      : message_(std::move(message)), location_(location) {}

  const std::string& message() const noexcept { return message_; }
  const SourceLocation& location() const noexcept { return location_; }

 private:
  std::string message_;
  SourceLocation location_;
};

// Writes the failure report for `message` (into the thread's capture buffer or
// to standard error) and unwinds to the check's boundary. Raised while this
// thread is already unwinding, it cannot unwind and ends the process instead.
[[noreturn]] void raise_failure(std::string message,
                                SourceLocation location = TOV_CURRENT_LOCATION);

// Writes the failure report for `message` as raise_failure does, records the
// failure, and returns: the check goes on, and fails when it ends. Inside
// check_raises_failure it is thrown to that assertion instead.
void record_failure(std::string message, SourceLocation location = TOV_CURRENT_LOCATION);

// Both with a message (tov::message, assertion_message.hpp) under `message`,
// as the assertions show theirs, formatted here.
[[noreturn]] void raise_failure(std::string message, detail::MessageRef with,
                                SourceLocation location = TOV_CURRENT_LOCATION);
void record_failure(std::string message, detail::MessageRef with,
                    SourceLocation location = TOV_CURRENT_LOCATION);

// Names the exception being handled, for reporting one that is not a check
// failure: "uncaught exception of type T: what()". Call only inside a catch
// handler.
std::string describe_current_exception();

}  // namespace tov
