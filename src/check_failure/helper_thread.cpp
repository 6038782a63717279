#include "tov/helper_thread.hpp"

#include "check_failure/failure_report.hpp"
#include "process/capture_buffer.hpp"
#include "tov/check_failure.hpp"

namespace tov {

HelperThread::HelperThread(std::function<void()> body)
    : thread_([this, capture = current_capture(), body = std::move(body)]() mutable {
        const CaptureScope scope(std::move(capture));
        try {
          body();
        } catch (const CheckFailure&) {
          failed_ = true;  // its report was written when it was raised
        } catch (...) {
          write_failure_report(describe_current_exception(), TOV_CURRENT_LOCATION);
          failed_ = true;
        }
      }) {}

HelperThread::~HelperThread() {
  if (thread_.joinable()) thread_.join();
}

bool HelperThread::join() {
  thread_.join();
  return failed_;
}

}  // namespace tov
