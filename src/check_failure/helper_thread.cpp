#include "tov/helper_thread.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <utility>

#include "check_failure/check_context.hpp"
#include "check_failure/context_lines.hpp"
#include "check_failure/failure_report.hpp"
#include "check_failure/failure_status.hpp"
#include "check_failure/live_helpers.hpp"
#include "process/capture_buffer.hpp"
#include "process/forked_child.hpp"
#include "process/thread_identity.hpp"
#include "tov/check_failure.hpp"
#include "tov/skip.hpp"

namespace tov {
namespace {

// Helpers made whose bodies have not ended, read in memory as each check's
// child process ends.
std::atomic<unsigned> live_helpers{0};

// A helper counted from its making until its thread's function, which holds
// this, is destroyed once the body has ended, however it ended.
class CountedLive {
 public:
  CountedLive() noexcept { live_helpers.fetch_add(1); }
  CountedLive(CountedLive&& other) noexcept : counts_(std::exchange(other.counts_, false)) {}
  CountedLive(const CountedLive&) = delete;
  CountedLive& operator=(const CountedLive&) = delete;
  ~CountedLive() {
    if (counts_ && live_helpers.fetch_sub(1) == 1) live_helpers.notify_all();
  }

 private:
  bool counts_ = true;
};

// A helper that forked: in the child its end is the child's end, with the
// status a failed check gives, so that the child never runs on as a thread
// of the runner's.
void end_if_forked_here(unsigned forks_before, bool failed) {
  if (forks_behind() == forks_before) return;
  std::fflush(nullptr);
  ::_exit(failed ? failure_status : 0);
}

}  // namespace

bool helpers_running() noexcept { return live_helpers.load() != 0; }

void wait_for_helpers() noexcept {
  for (unsigned live = live_helpers.load(); live != 0; live = live_helpers.load()) {
    live_helpers.wait(live);
  }
}

HelperThread::HelperThread(std::function<void()> body)
    : thread_([this, capture = current_capture(), context = current_check_context(),
               lines = context_lines(), body = std::move(body), counted = CountedLive()]() mutable {
        const CaptureScope scope(std::move(capture));
        const CheckContextScope in_check(context, true);
        const InheritedContext inherited(std::move(lines));
        // Its reports name the check it works for.
        if (context) set_thread_name(context->name);
        const unsigned forks_before = forks_behind();
        try {
          body();
        } catch (const CheckFailure&) {
          failed_ = true;  // its report was written when it was raised
        } catch (const CheckSkipped& skipped) {
          // Only the check's own thread can end the check: on a helper a
          // skip is an uncaught exception, raised where skip was called.
          write_failure_report(describe_current_exception(), skipped.location());
          failed_ = true;
        } catch (...) {
          if (handling_thread_exit()) {
            // pthread_exit: the thread must go on ending, and its check fails.
            write_failure_report(thread_exit_message(context ? context->name : "", true),
                                 TOV_CURRENT_LOCATION);
            failed_ = true;
            end_if_forked_here(forks_before, true);
            throw;
          }
          write_failure_report(describe_current_exception(), TOV_CURRENT_LOCATION);
          failed_ = true;
        }
        end_if_forked_here(forks_before, failed_);
      }) {}

HelperThread::~HelperThread() {
  if (thread_.joinable()) thread_.join();
}

bool HelperThread::join() {
  thread_.join();
  return failed_;
}

}  // namespace tov
