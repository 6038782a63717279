#include "tov/check_failure.hpp"

#include <cxxabi.h>

#include <exception>
#include <typeinfo>

#include "check_failure/failure_report.hpp"
#include "check_failure/failure_watch.hpp"
#include "check_failure/non_unwinding.hpp"
#include "process/demangle.hpp"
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

void raise_guard_failure(GuardFailure failure, const char* file, std::uint32_t line,
                         std::uint32_t column) {
  raise_failure(std::string(guard_failure_message(failure)), SourceLocation(file, line, column));
}

std::string describe_current_exception() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string description =
      "uncaught exception of type " + (type != nullptr ? demangle(type->name()) : "unknown");
  try {
    throw;
  } catch (const std::exception& exception) {
    description += std::string(": ") + exception.what();
  } catch (...) {
    // Only std::exception carries a text to add.
  }
  return description;
}

}  // namespace tov
