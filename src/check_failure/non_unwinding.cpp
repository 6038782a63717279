#include "check_failure/non_unwinding.hpp"

#include <cstdlib>
#include <exception>
#include <string>

#include "check_failure/failure_report.hpp"
#include "process/capture_buffer.hpp"
#include "process/raw_output.hpp"
#include "tov/check_failure.hpp"

namespace tov {
namespace {

[[noreturn]] void on_terminate() {
  if (!std::current_exception()) {
    abort_non_unwinding("terminate called without an active exception", TOV_CURRENT_LOCATION);
  }
  try {
    throw;
  } catch (const CheckFailure& failure) {
    abort_non_unwinding(failure.message(), failure.location());
  } catch (...) {
    // Describing the exception allocates, and the exception may be the
    // want of memory itself.
    std::string description;
    try {
      description = describe_current_exception();
    } catch (...) {
      abort_non_unwinding("uncaught exception (no memory left to describe it)",
                          TOV_CURRENT_LOCATION);
    }
    abort_non_unwinding(description, TOV_CURRENT_LOCATION);
  }
}

// What the thread captured, written as it stands: nothing here may allocate
// or wait on the capture buffer, since the thread may have run out of memory.
void write_captured_output() noexcept {
  const CaptureHandle capture = current_capture();
  if (!capture) return;
  for (const std::string& piece : capture->take_pieces()) {
    write_best_effort(standard_output_fd, piece);
  }
  write_best_effort(standard_output_fd, unfinished_printed_line());
}

}  // namespace

void abort_non_unwinding(std::string_view message, const SourceLocation& location) {
  // Locked and never released: no other thread's output follows from here.
  // Both are recursive, so a thread that fails while holding them goes on.
  report_mutex().lock();
  output_mutex().lock();
  // C stdio's buffer is lost to abort(); one another thread holds is not
  // waited for.
  flush_c_standard_output_if_free();
  write_captured_output();
  try {
    write_failure_report_to_standard_error(message, location);
  } catch (...) {
    // No memory for the report's text: its message alone.
    write_best_effort(standard_error_fd, "\n");
    write_best_effort(standard_error_fd, message);
    write_best_effort(standard_error_fd, "\n");
  }
  write_best_effort(standard_error_fd, "thread caused non-unwinding panic. aborting.\n");
  std::abort();
}

void install_terminate_handler() { std::set_terminate(on_terminate); }

}  // namespace tov
