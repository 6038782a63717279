#include "runner/running/check_invocation.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "check_failure/failure_report.hpp"
#include "check_failure/failure_status.hpp"
#include "check_failure/failure_watch.hpp"
#include "process/forked_child.hpp"
#include "process/raw_output.hpp"
#include "runner/verdict/check_verdict.hpp"
#include "runner/running/measuring.hpp"
#include "runner/running/running_checks.hpp"
#include "tov/check_failure.hpp"
#include "tov/skip.hpp"

namespace tov {
namespace {

// Where the check is declared: the place a failure whose own place is not
// known is reported at.
SourceLocation declaration(const CheckDescriptor& descriptor) {
  return {descriptor.source_file, static_cast<std::uint32_t>(descriptor.start_line),
          static_cast<std::uint32_t>(descriptor.start_column)};
}

EntryEnding call_entry(const CheckDescriptor& descriptor, FailureRecord& record) {
  try {
    const EntryResult result = descriptor.entry.function();
    if (result.failed()) return {EntryEnding::Kind::ReturnedError, result.error_text()};
    return {EntryEnding::Kind::Returned, {}};
  } catch (const CheckFailure& failure) {
    note_failure_left_check(failure);
    return {EntryEnding::Kind::Failed, {}};
  } catch (const CheckSkipped& skipped) {
    return {EntryEnding::Kind::Skipped, skipped.reason()};
  } catch (...) {
    if (handling_thread_exit()) throw;  // pthread_exit: the thread must go on ending
    // Any other exception fails the check like a failure raised where the
    // check is declared, since where it was thrown is no longer known.
    std::string message = describe_current_exception();
    write_failure_report(message, declaration(descriptor));
    record.add({std::move(message), declaration(descriptor)}, FailureFate::EndedCheck);
    return {EntryEnding::Kind::Failed, {}};
  }
}

// `started` is the clock's zero for a check that is not timed.
CompletedCheck complete(const SelectedCheck& check, CheckOutcome outcome,
                        const CaptureHandle& buffer, std::chrono::steady_clock::time_point started) {
  // Closed as it is taken: what a helper prints from now on is its own.
  return completed_check(check, std::move(outcome), buffer ? buffer->close() : std::string(),
                         started == std::chrono::steady_clock::time_point()
                             ? std::chrono::nanoseconds(0)
                             : std::chrono::steady_clock::now() - started);
}

// In a child the check forked, the check's end is the child's: the status a
// failed run gives, or 0, and never back into the runner, whose threads the
// child does not have. Its reports went to its standard error as they were
// raised; a note goes there too.
void end_forked_child(const CheckOutcome& outcome) {
  const bool failed = outcome.kind == CheckOutcome::Kind::Failed;
  if (failed && !outcome.text.empty()) write_best_effort(standard_error_fd, "note: " + outcome.text + "\n");
  std::fflush(nullptr);
  ::_exit(failed ? failure_status : 0);
}

}  // namespace

CheckSetting prepare_check(const SelectedCheck& check, bool capture) {
  // One allocation for both, each handle sharing its ownership.
  struct Both {
    explicit Both(const CheckDescriptor& descriptor)
        : context(descriptor.name, declaration(descriptor)) {}
    CaptureBuffer capture;
    CheckContext context;
  };
  const auto both = std::make_shared<Both>(*check.descriptor);
  return {capture ? CaptureHandle(both, &both->capture) : nullptr,
          CheckContextHandle(both, &both->context)};
}

CompletedCheck completed_check(const SelectedCheck& check, CheckOutcome outcome,
                               std::string captured, std::chrono::nanoseconds duration) {
  CompletedCheck completed{check, std::move(outcome), std::move(captured), duration};
  if (completed.outcome.kind == CheckOutcome::Kind::Failed && !completed.outcome.text.empty()) {
    completed.captured += "note: " + completed.outcome.text;
  }
  return completed;
}

CompletedCheck ignored_result(const SelectedCheck& check) {
  return {check, check_verdict(*check.descriptor, {{EntryEnding::Kind::NotRun, {}}, {}, {}, false}),
          {}};
}

CheckRecord record_check(const SelectedCheck& check, const CheckSetting& setting,
                         const std::function<void(const CheckRecord&)>& before_thread_exit) {
  // Counted, not flagged: a check run in a child of its own is in a forked
  // child already, and its own copies are one fork further.
  const unsigned forks_before = forks_behind();
  const CaptureHandle& buffer = setting.capture;
  const CheckContextHandle& context = setting.context;
  if (check.descriptor->build_only || check.descriptor->compile_fail) {
    context->end();
    return {{EntryEnding::Kind::BuiltOnly, {}}, {}, {}, false};
  }
  FailureRecord& failures = context->record;
  // A program with a benchmark has the measuring core.
  std::optional<BenchOnThisThread> bench;
  if (const auto* support = detail::bench_support(); support && check.descriptor->is_benchmark()) {
    bench.emplace(*support, check);
  }
  EntryEnding ending;
  try {
    const RunningCheck running(check.descriptor->name);
    const CaptureScope scope(buffer);
    const CheckContextScope in_check(context);
    const FailureWatch watch(failures);
    ending = call_entry(*check.descriptor, failures);
  } catch (...) {
    if (!handling_thread_exit()) throw;
    // The check's thread is ending (pthread_exit): its record leaves first.
    const std::string message = thread_exit_message(check.descriptor->name, false);
    {
      const CaptureScope scope(buffer);
      write_failure_report(message, declaration(*check.descriptor));
    }
    failures.add({message, declaration(*check.descriptor)}, FailureFate::EndedCheck);
    const CheckRecord record =
        check_record({EntryEnding::Kind::ThreadExited, {}}, failures.failures());
    if (forks_behind() != forks_before) end_forked_child(check_verdict(*check.descriptor, record));
    context->end();
    std::fflush(stdout);
    if (before_thread_exit) before_thread_exit(record);
    throw;
  }
  // Helpers add to the record until the check has ended.
  context->end();
  CheckRecord record = check_record(std::move(ending), failures.failures());
  if (bench) record.measured = bench->measured();
  if (forks_behind() != forks_before) end_forked_child(check_verdict(*check.descriptor, record));
  // What the check printed with C stdio comes before its result line.
  std::fflush(stdout);
  return record;
}

CompletedCheck invoke_check(const SelectedCheck& check, const CheckSetting& setting,
                            const std::function<void(CompletedCheck)>& deliver_before_thread_exit) {
  const auto started = setting.timed ? std::chrono::steady_clock::now()
                                     : std::chrono::steady_clock::time_point();
  const auto judged = [&](const CheckRecord& record) {
    CompletedCheck completed =
        complete(check, check_verdict(*check.descriptor, record), setting.capture, started);
    completed.measured = record.measured;
    return completed;
  };
  if (!deliver_before_thread_exit) return judged(record_check(check, setting, {}));
  return judged(record_check(check, setting, [&](const CheckRecord& record) {
    deliver_before_thread_exit(judged(record));
  }));
}

}  // namespace tov
