// Raising a check failure: the top of this folder, over the failure watch,
// the report and the abort for failures that cannot unwind, none of which
// raises one.

#include "tov/check_failure.hpp"

#include <exception>

#include "check_failure/failure_report.hpp"
#include "check_failure/failure_watch.hpp"
#include "check_failure/non_unwinding.hpp"
#include "tov/guarded_arithmetic.hpp"

namespace tov {

void raise_failure(std::string message, SourceLocation location) {
  // Throwing now would reach std::terminate (or the unwinder would drop the
  // first failure); report it as a failure that cannot unwind.
  if (std::uncaught_exceptions() > 0) abort_non_unwinding(message, location);
  // A failure check_raises_failure waits for is its to judge, not the check's.
  if (!failure_expected()) {
    note_raised_failure(message, location);
    write_failure_report(message, location);
  }
  throw CheckFailure(std::move(message), location);
}

void detail::raise_guard_failure(GuardFailure failure, const char* file, std::uint32_t line,
                                 std::uint32_t column) {
  raise_failure(std::string(guard_failure_message(failure)), SourceLocation(file, line, column));
}

}  // namespace tov
