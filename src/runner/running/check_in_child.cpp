#include "runner/running/check_in_child.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "check_failure/failure_report.hpp"
#include "check_failure/failure_status.hpp"
#include "check_failure/live_helpers.hpp"
#include "process/forked_child.hpp"
#include "process/named_thread.hpp"
#include "process/raw_output.hpp"
#include "process/stack_overflow.hpp"
#include "runner/runner_error.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/verdict/check_verdict.hpp"
#include "runner/verdict/ending_text.hpp"
#include "runner/verdict/record_wire.hpp"

namespace tov {
namespace {

// In a child whose check is expected to end its process: tells the parent,
// as each failure is recorded or settled, the failures that changed, so
// that no failure before that end is lost with the process.
struct InterimRecord {
  const ReportTo& report;
  std::vector<FailureFate> told;  // each failure's fate as last sent

  static void tell(void* self, const std::vector<RecordedFailure>& failures) {
    auto& interim = *static_cast<InterimRecord*>(self);
    const std::string updates = interim_updates(failures, interim.told);
    if (!updates.empty()) (void)send_interim_report(interim.report, updates);
  }
};

// In the child: the check on the child's one thread, named after it as a
// check's thread is, in `setting`, and its record for the parent. Capture
// is at the child's descriptors. No thread is started for it: a fork
// copies only the forking thread, and one started in such a copy may wait
// for good on a lock another thread of the parent held.
int run_for_parent(const SelectedCheck& check, const CheckSetting& setting, bool capture,
                   bool guarded, const ReportTo& report, LingeringChildren* lingering) {
  // What it prints with C stdio reaches its captured output in the order
  // written, between the reports and the writes made without it.
  if (capture) std::setvbuf(stdout, nullptr, _IONBF, 0);
  NamedThread::rename_current(check.descriptor->name);
  std::optional<StackOverflowGuard> guard;
  if (!guarded) guard.emplace();
  setting.context->made_here();
  InterimRecord interim{report, {}};
  FailureRecord& failures = setting.context->record;
  if (ends_its_process(check)) failures.listen(&InterimRecord::tell, &interim);
  // Told as the check returns, or as pthread_exit ends its thread, and so
  // the child, which then exits with status 0 as its last thread goes. The
  // parent judges it.
  bool told = false;
  const auto tell = [&](const CheckRecord& record) {
    told = static_cast<bool>(send_report(report, wire_record(record)));
  };
  const CheckRecord record = record_check(check, setting, tell);
  failures.listen(nullptr, nullptr);
  // Read in memory: a check that left no helper running costs nothing more.
  // One expected to end its process that returns has failed, and its
  // helpers end with the child.
  const bool lingers = lingering != nullptr && !ends_its_process(check) && helpers_running();
  if (lingers) lingering->begin();
  tell(record);
  // Until they end, or the time limit ends the child's group; what they
  // printed with C stdio is written out, as the check's was.
  if (lingers) {
    wait_for_helpers();
    std::fflush(stdout);
  }
  return told ? 0 : failure_status;
}

// The text a check expects to write, looked for in its output as it passes
// through the runner when not captured.
std::string_view looked_for(const SelectedCheck& check) {
  return check.descriptor->expected_end.output_text;
}

// How the check ran in its child, as `run` says.
CheckRecord record_of(const SelectedCheck& check, const ChildRun& run,
                      std::optional<std::chrono::nanoseconds> time_limit) {
  // A report the child did not finish, or that is not a record, is none:
  // the check did not return, and what it recorded until its end stands.
  std::optional<CheckRecord> returned;
  if (!run.report.empty()) returned = read_record(run.report);
  CheckRecord record;
  if (returned) {
    record = std::move(*returned);
  } else {
    record.entry = {EntryEnding::Kind::NotReturned, {}};
    if (auto so_far = read_interim(run.interim)) record.failures = std::move(*so_far);
  }
  record.process = ProcessEnd{run.ending, time_limit.value_or(run.ran)};
  record.wrote_expected_text =
      run.passed_on_text || run.output.find(looked_for(check)) != std::string::npos;
  return record;
}

[[noreturn]] void refused(const SelectedCheck& check, std::error_code error) {
  throw RunnerError("could not start a process to run test `" +
                    std::string(check.descriptor->name) + "`: " + describe_system_error(error));
}

}  // namespace

LingeringChildren::LingeringChildren(const ReportTo& report, bool capture) noexcept
    : report_(report), capture_(capture) {
  listen_for_failures_outside_checks(&LingeringChildren::failed_outside, this);
}

LingeringChildren::~LingeringChildren() { listen_for_failures_outside_checks(nullptr, nullptr); }

void LingeringChildren::begin() {
  std::call_once(begun_, [this] {
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    if (capture_ && ::syscall(SYS_pipe2, output, O_CLOEXEC) == 0 &&
        ::syscall(SYS_pipe2, errors, O_CLOEXEC) == 0) {
      ::syscall(SYS_dup3, output[1], STDOUT_FILENO, 0);
      ::syscall(SYS_dup3, errors[1], STDERR_FILENO, 0);
    }
    (void)send_lingering(report_, output[0], errors[0]);
    for (const int fd : {output[0], output[1], errors[0], errors[1]}) {
      if (fd >= 0) ::syscall(SYS_close, fd);
    }
  });
}

void LingeringChildren::failed_outside(void* self) {
  // Only a check's child has a check whose helpers can outlive it.
  if (!in_forked_child()) return;
  auto& lingering = *static_cast<LingeringChildren*>(self);
  lingering.begin();
  (void)send_failure_outside_checks(lingering.report_);
}

bool ends_its_process(const SelectedCheck& check) {
  return check.descriptor->expected_end.mode != ExpectedEnd::Mode::Returns;
}

CheckSetting prepare_check_in_child(const SelectedCheck& check) {
  CheckSetting setting = prepare_check(check, false);
  setting.timed = false;
  return setting;
}

ChildProcess start_check_in_child(const SelectedCheck& check, const CheckSetting& setting,
                                  bool capture, ChildReports& reports,
                                  LingeringChildren& lingering) {
  const auto body = [&](const ReportTo& report) {
    return run_for_parent(check, setting, capture, true, report, &lingering);
  };
  // By reference: a function object as large as the body's captures is
  // allocated, which writes pages the last fork shared.
  auto child = ChildProcess::start(std::ref(body), capture, reports, looked_for(check));
  if (!child) refused(check, child.error());
  return std::move(*child);
}

CompletedCheck judge_child(const SelectedCheck& check, ChildRun&& run,
                           std::optional<std::chrono::nanoseconds> time_limit) {
  CheckRecord record = record_of(check, run, time_limit);
  CheckOutcome outcome = check_verdict(*check.descriptor, record);
  CompletedCheck completed =
      completed_check(check, std::move(outcome), std::move(run.output), run.ran);
  completed.measured = std::move(record.measured);
  return completed;
}

void judge_helpers_left(const SelectedCheck& check, const ChildRun& run,
                        std::optional<std::chrono::nanoseconds> time_limit) {
  const std::string named = "note: test `" + std::string(check.descriptor->name) + "` returned, ";
  std::string note;
  if (run.ending.kind == ChildEnding::Kind::OutOfTime) {
    // What they did until then stands; the limit ended them.
    note = named + "but helper threads it left were still running after " +
           seconds_of(time_limit.value_or(run.ran)) + ": its process was killed\n";
  } else if (run.ending.kind != ChildEnding::Kind::Exited || run.ending.number != 0) {
    note_failure_outside_checks();
    note = named + "then its process " + process_ending(run.ending) + "\n";
  }
  if (run.failed_outside_checks) note_failure_outside_checks();
  if (note.empty()) return;
  const StandardOutputTurn turn;
  write_best_effort(standard_error_fd, note);
}

CompletedCheck run_check_in_child(const SelectedCheck& check, bool capture,
                                  std::optional<std::chrono::nanoseconds> time_limit) {
  share_failure_report_note_with_forks();
  const CheckSetting setting = prepare_check_in_child(check);
  auto run = run_in_child(
      [&](const ReportTo& report) {
        return run_for_parent(check, setting, capture, false, report, nullptr);
      },
      capture, time_limit, looked_for(check));
  if (!run) refused(check, run.error());
  return judge_child(check, std::move(*run), time_limit);
}

}  // namespace tov
