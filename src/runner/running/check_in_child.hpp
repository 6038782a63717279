#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "process/child_process.hpp"
#include "runner/results/check_result.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/selection/selection.hpp"

namespace tov {

// How the child process of a check that returned while helpers it started
// go on tells its runner: from the first moment either the check's thread
// or a failing helper sees it, the child's output and error move to pipes
// of their own, handed to the runner, which passes what comes on them to
// its own output and error, written outside any check (the check's
// captured output is whole then); each failure of the helpers' is told as
// a failure outside any check. Made by the runner before its children, for
// all of them, so that a child that does not linger writes none of it.
class LingeringChildren {
 public:
  LingeringChildren(const ReportTo& report, bool capture) noexcept;
  ~LingeringChildren();
  LingeringChildren(const LingeringChildren&) = delete;
  LingeringChildren& operator=(const LingeringChildren&) = delete;

  // In a child: once, says that it lingers, its output moved.
  void begin();

 private:
  static void failed_outside(void* self);

  const ReportTo& report_;
  bool capture_;
  std::once_flag begun_;
};

// Whether `check` is expected to end its process, and so runs in a child
// process of its own whatever the run's isolation.
bool ends_its_process(const SelectedCheck& check);

// The setting of a check run in a child process, made in the parent.
CheckSetting prepare_check_in_child(const SelectedCheck& check);

// Starts `check` in a child process of its own: there it runs on the
// child's one thread, named after it, in `setting` (made by the parent and
// kept until the child ends, so that the child allocates nothing for it),
// and sends the parent its record on `reports` as it returns, which must
// outlive the child; one expected to end its process sends each failure as
// it is recorded. The calling thread must
// have a stack-overflow guard, which guards the child too: made once in the
// parent, it costs no child the pages it would write. Raises a RunnerError
// when the child cannot be made.
ChildProcess start_check_in_child(const SelectedCheck& check, const CheckSetting& setting,
                                  bool capture, ChildReports& reports,
                                  LingeringChildren& lingering);

// The result of a check whose child process ran as `run` says: its record
// as the child sent it, with how its process ended (out of time after
// `time_limit`), judged by check_verdict.
CompletedCheck judge_child(const SelectedCheck& check, ChildRun&& run,
                           std::optional<std::chrono::nanoseconds> time_limit);

// Once the child process of `check`, which returned while helpers it left
// went on, has ended as `run` says: a failure one of them reported, or an
// end other than a clean exit (with a note on standard error saying how it
// ended), is a failure outside any check; a child that `time_limit` ended
// is noted there, its check's result standing.
void judge_helpers_left(const SelectedCheck& check, const ChildRun& run,
                        std::optional<std::chrono::nanoseconds> time_limit);

// Runs `check` in a child process on the calling thread, waiting for it.
CompletedCheck run_check_in_child(const SelectedCheck& check, bool capture,
                                  std::optional<std::chrono::nanoseconds> time_limit);

}  // namespace tov
