#include "tov/helper_thread.hpp"

#include "check_failure/check_context.hpp"
#include "check_failure/failure_report.hpp"
#include "process/capture_buffer.hpp"
#include "tov/check_failure.hpp"

namespace tov {

HelperThread::HelperThread(std::function<void()> body)
    : thread_([this, capture = current_capture(), context = current_check_context(),
               body = std::move(body)]() mutable {
        const CaptureScope scope(std::move(capture));
        const CheckContextScope in_check(context);
        try {
          body();
        } catch (const CheckFailure&) {
          failed_ = true;  // its report was written when it was raised
        } catch (...) {
          if (handling_thread_exit()) {
            // pthread_exit: the thread must go on ending, and its check fails.
            write_failure_report(thread_exit_message(context ? context->name : "", true),
                                 TOV_CURRENT_LOCATION);
            if (context) context->thread_exited = true;
            failed_ = true;
            throw;
          }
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
