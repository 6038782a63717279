#include "check_failure/check_failure.hpp"

#include <exception>

#include "check_failure/failure_report.hpp"
#include "check_failure/non_unwinding.hpp"

namespace tov {

void raise_failure(std::string message, SourceLocation location) {
  // Throwing now would reach std::terminate (or the unwinder would drop the
  // first failure); report it as a failure that cannot unwind.
  if (std::uncaught_exceptions() > 0) abort_non_unwinding(message, location);
  write_failure_report(message, location);
  throw CheckFailure(std::move(message), location);
}

}  // namespace tov
