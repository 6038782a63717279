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
#include "runner/running/running_checks.hpp"
#include "tov/check_failure.hpp"
#include "tov/skip.hpp"

namespace tov {
namespace {

struct EntryEnding {
  enum class Kind { Returned, ReturnedError, RaisedFailure, CaughtFailure, Skipped };
  Kind kind;
  std::string text;    // the error text, the failure's message, or why it skipped
  std::string raised;  // where a caught failure was raised
};

// A failure an expectation recorded fails the check once it has gone on to
// its end, as one that left it would.
EntryEnding with_recorded_failure(EntryEnding ending,
                                  const std::optional<RaisedFailure>& recorded) {
  using Kind = EntryEnding::Kind;
  if (!recorded || (ending.kind != Kind::Returned && ending.kind != Kind::Skipped)) return ending;
  return {Kind::RaisedFailure, recorded->message, {}};
}

// A failure the check raised and caught ends it as though it had left the
// check.
EntryEnding with_caught_failure(EntryEnding ending, const std::optional<RaisedFailure>& raised) {
  if (ending.kind == EntryEnding::Kind::RaisedFailure || !raised) return ending;
  const SourceLocation& at = raised->location;
  return {EntryEnding::Kind::CaughtFailure, raised->message,
          std::string(at.file()) + ":" + std::to_string(at.line()) + ":" +
              std::to_string(at.column())};
}

// Where the check is declared: the place a failure whose own place is not
// known is reported at.
SourceLocation declaration(const CheckDescriptor& descriptor) {
  return {descriptor.source_file, static_cast<std::uint32_t>(descriptor.start_line),
          static_cast<std::uint32_t>(descriptor.start_column)};
}

EntryEnding call_entry(const CheckDescriptor& descriptor) {
  try {
    const EntryResult result = descriptor.entry.function();
    if (result.failed()) return {EntryEnding::Kind::ReturnedError, result.error_text()};
    return {EntryEnding::Kind::Returned, {}};
  } catch (const CheckFailure& failure) {
    return {EntryEnding::Kind::RaisedFailure, failure.message()};
  } catch (const CheckSkipped& skipped) {
    return {EntryEnding::Kind::Skipped, skipped.reason()};
  } catch (...) {
    if (handling_thread_exit()) throw;  // pthread_exit: the thread must go on ending
    // Any other exception fails the check like a failure raised where the
    // check is declared, since where it was thrown is no longer known.
    std::string message = describe_current_exception();
    write_failure_report(message, declaration(descriptor));
    return {EntryEnding::Kind::RaisedFailure, std::move(message)};
  }
}

// Passed, or failed with a note when the reason is not in a failure report.
CheckOutcome judge(const ShouldFail& should_fail, const EntryEnding& ending) {
  using Kind = EntryEnding::Kind;
  const auto failed = [](std::string text) {
    return CheckOutcome{CheckOutcome::Kind::Failed, std::move(text)};
  };
  // It does not apply here, whatever it was expected to do.
  if (ending.kind == Kind::Skipped) return {CheckOutcome::Kind::Ignored, ending.text};
  switch (should_fail.mode) {
    case ShouldFail::Mode::No:
      switch (ending.kind) {
        case Kind::Returned:
          return {};
        case Kind::ReturnedError:
          return failed(ending.text);
        case Kind::RaisedFailure:
          return failed({});
        case Kind::CaughtFailure:
          return failed("a check failure was raised at " + ending.raised +
                        " and caught: " + ending.text);
        case Kind::Skipped:
          break;  // judged above
      }
      break;
    case ShouldFail::Mode::Yes:
      if (ending.kind == Kind::RaisedFailure || ending.kind == Kind::CaughtFailure) return {};
      return failed("check did not fail as expected");
    case ShouldFail::Mode::YesWithExpectedText:
      if (ending.kind != Kind::RaisedFailure && ending.kind != Kind::CaughtFailure) {
        return failed("check did not fail as expected");
      }
      if (ending.text.find(should_fail.expected_text) != std::string::npos) return {};
      return failed("failure message did not contain the expected text `" +
                    std::string(should_fail.expected_text) + "`");
  }
  return failed({});
}

CompletedCheck complete(const SelectedCheck& check, CheckOutcome outcome,
                        const CaptureHandle& buffer, std::chrono::steady_clock::time_point started) {
  // Closed as it is taken: what a helper prints from now on is its own.
  CompletedCheck completed{check, std::move(outcome), buffer ? buffer->close() : std::string(),
                           std::chrono::steady_clock::now() - started};
  // A reason no failure report gives ends the captured output as a note.
  if (completed.outcome.kind == CheckOutcome::Kind::Failed && !completed.outcome.text.empty()) {
    completed.captured += "note: " + completed.outcome.text;
  }
  return completed;
}

// A failure a helper raised while the check ran fails the check as one
// raised on its own thread would.
EntryEnding with_helper_failure(EntryEnding ending, const std::optional<std::string>& failure) {
  using Kind = EntryEnding::Kind;
  if (!failure || (ending.kind != Kind::Returned && ending.kind != Kind::Skipped)) return ending;
  return {EntryEnding::Kind::RaisedFailure, *failure, {}};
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
    explicit Both(std::string_view name) : context(name) {}
    CaptureBuffer capture;
    CheckContext context;
  };
  const auto both = std::make_shared<Both>(check.descriptor->name);
  return {capture ? CaptureHandle(both, &both->capture) : nullptr,
          CheckContextHandle(both, &both->context)};
}

CompletedCheck ignored_result(const SelectedCheck& check) {
  return {check, {CheckOutcome::Kind::Ignored, {}}, {}};
}

CompletedCheck invoke_check(const SelectedCheck& check, const CheckSetting& setting,
                            const std::function<void(CompletedCheck)>& deliver_before_thread_exit) {
  const auto started = std::chrono::steady_clock::now();
  const bool forked_before = in_forked_child();
  const CaptureHandle& buffer = setting.capture;
  const CheckContextHandle& context = setting.context;
  // Built, which is all such a check asks: its body is never run.
  if (check.descriptor->build_only || check.descriptor->compile_fail) {
    context->end();
    return complete(check, {}, buffer, started);
  }
  EntryEnding ending{EntryEnding::Kind::Returned, {}};
  try {
    const RunningCheck running(check.descriptor->name);
    const CaptureScope scope(buffer);
    const CheckContextScope in_check(context);
    const FailureWatch watch;
    ending = with_caught_failure(
        with_recorded_failure(call_entry(*check.descriptor), watch.first_recorded()),
        watch.first_raised());
  } catch (...) {
    if (!handling_thread_exit()) throw;
    // The check's thread is ending (pthread_exit): its result leaves first.
    {
      const CaptureScope scope(buffer);
      write_failure_report(thread_exit_message(check.descriptor->name, false),
                           declaration(*check.descriptor));
    }
    if (!forked_before && in_forked_child()) end_forked_child({CheckOutcome::Kind::Failed, {}});
    context->end();
    std::fflush(stdout);
    if (deliver_before_thread_exit) {
      deliver_before_thread_exit(
          complete(check, {CheckOutcome::Kind::Failed, {}}, buffer, started));
    }
    throw;
  }
  ending = with_helper_failure(std::move(ending), context->end());
  const CheckOutcome outcome = judge(check.descriptor->should_fail, ending);
  if (!forked_before && in_forked_child()) end_forked_child(outcome);
  // What the check printed with C stdio comes before its result line.
  std::fflush(stdout);
  return complete(check, outcome, buffer, started);
}

}  // namespace tov
