#include "check_failure/non_unwinding.hpp"

#include <cstdlib>
#include <exception>

#include "check_failure/check_failure.hpp"
#include "check_failure/failure_report.hpp"
#include "process/capture_buffer.hpp"
#include "process/raw_output.hpp"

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
    abort_non_unwinding(describe_current_exception(), TOV_CURRENT_LOCATION);
  }
}

}  // namespace

void abort_non_unwinding(std::string_view message, const SourceLocation& location) {
  // Locked and never released: no other thread's output follows from here.
  report_mutex().lock();
  output_mutex().lock();
  if (const CaptureHandle capture = exchange_current_capture(nullptr)) {
    (void)write_all(standard_output_fd, capture->take());
  }
  write_failure_report_to_standard_error(message, location);
  (void)write_all(standard_error_fd, "thread caused non-unwinding panic. aborting.\n");
  std::abort();
}

void install_terminate_handler() { std::set_terminate(on_terminate); }

}  // namespace tov
