#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "check_failure/check_context.hpp"
#include "process/capture_buffer.hpp"
#include "runner/results/check_result.hpp"
#include "runner/verdict/check_record.hpp"

namespace tov {

// What a check's run allocates, made by the thread that hands the check
// over: a thread that never calls malloc ends without an arena to clean up.
struct CheckSetting {
  CaptureHandle capture;  // none when output is not captured
  CheckContextHandle context;
  // Off where the check's time is another process's to take (its parent's):
  // the clock's code costs a child process the pages it maps.
  bool timed = true;
};

CheckSetting prepare_check(const SelectedCheck& check, bool capture);

// A check's result; a reason no failure report gives ends its captured
// output as a note.
CompletedCheck completed_check(const SelectedCheck& check, CheckOutcome outcome,
                               std::string captured, std::chrono::nanoseconds duration);

// The result of a check that is not run.
CompletedCheck ignored_result(const SelectedCheck& check);

// Calls `check`'s entry function on the calling thread, in `setting` (its
// output captured when that has a capture buffer), and returns how it
// ended; a check that is only built is not called. Every failure and
// exception is caught here, except the unwinding of pthread_exit, which
// must go on: the check's thread ending so fails the check, whose record
// `before_thread_exit` receives before the unwinding leaves. In a copy the
// check forked, whose end is never the runner's, the copy ends here, with
// the status its record's verdict gives.
CheckRecord record_check(const SelectedCheck& check, const CheckSetting& setting,
                         const std::function<void(const CheckRecord&)>& before_thread_exit);

// The check's result: record_check's record, judged, with its captured
// output and its time; `deliver_before_thread_exit` receives it as
// record_check's callback would.
CompletedCheck invoke_check(
    const SelectedCheck& check, const CheckSetting& setting,
    const std::function<void(CompletedCheck)>& deliver_before_thread_exit = {});

}  // namespace tov
