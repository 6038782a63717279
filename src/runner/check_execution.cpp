/*
 * Runs one check and turns the way its entry ended into an outcome. execute_check calls the entry
 * through call_entry inside a capture scope, then takes the captured bytes and has judge compare
 * the ending with the check's should-fail mode. A failed outcome that has text goes through
 * fail_with_note, which adds the text to the captured output; apply_failure_after_result does the
 * same to a result that was already complete.
 */
#include "runner/check_execution.hpp"

#include <memory>

#include "check_failure/check_failure.hpp"
#include "check_failure/failure_report.hpp"
#include "check_failure/thread_context.hpp"

namespace tov {
namespace {

struct EntryEnding {
  enum class Kind { Returned, ReturnedError, RaisedFailure };
  Kind kind;
  std::string text;  // the error text, or the failure's message
};

EntryEnding call_entry(const CheckDescriptor& descriptor) {
  try {
    // A returned error is kept apart from a raised failure, since judge accepts only the latter
    // from a check that should fail.
    if (CheckReturn error = descriptor.entry.function()) {
      return {EntryEnding::Kind::ReturnedError, std::move(*error)};
    }
    return {EntryEnding::Kind::Returned, {}};
  } catch (const CheckFailure& failure) {
    return {EntryEnding::Kind::RaisedFailure, failure.message()};
  } catch (...) {
    // Any other exception fails the check like a failure raised where the
    // check is declared, since where it was thrown is no longer known.
    std::string message = describe_current_exception();
    write_failure_report(message, {descriptor.source_file,
                                   static_cast<std::uint32_t>(descriptor.start_line),
                                   static_cast<std::uint32_t>(descriptor.start_column)});
    return {EntryEnding::Kind::RaisedFailure, std::move(message)};
  }
}

// Passed, or failed with a note when the reason is not in a failure report.
CheckOutcome judge(const ShouldFail& should_fail, const EntryEnding& ending) {
  using Kind = EntryEnding::Kind;
  const auto failed = [](std::string text) {
    return CheckOutcome{CheckOutcome::Kind::Failed, std::move(text)};
  };
  switch (should_fail.mode) {
    case ShouldFail::Mode::No:
      if (ending.kind == Kind::Returned) return {};
      // After a raised failure the text is left empty, so execute_check adds no note; a returned
      // error's text becomes one.
      return failed(ending.kind == Kind::ReturnedError ? ending.text : std::string());
    case ShouldFail::Mode::Yes:
      if (ending.kind == Kind::RaisedFailure) return {};
      return failed("check did not fail as expected");
    case ShouldFail::Mode::YesWithExpectedText:
      if (ending.kind != Kind::RaisedFailure) return failed("check did not fail as expected");
      if (ending.text.find(should_fail.expected_text) != std::string::npos) return {};
      return failed("failure message did not contain the expected text `" +
                    std::string(should_fail.expected_text) + "`");
  }
  return failed({});
}

}  // namespace

CompletedCheck execute_check(const SelectedCheck& check, bool capture) {
  const CaptureHandle buffer = capture ? std::make_shared<CaptureBuffer>() : nullptr;
  // The block below ends the capture scope before the buffer is taken, yet keeps it open while
  // call_entry writes its report of an unexpected exception.
  EntryEnding ending{EntryEnding::Kind::Returned, {}};
  {
    const CaptureScope scope(buffer);
    ending = call_entry(*check.descriptor);
  }
  CompletedCheck completed{check, {}, buffer ? buffer->take() : std::string()};
  const CheckOutcome outcome = judge(check.descriptor->should_fail, ending);
  if (outcome.kind == CheckOutcome::Kind::Failed && !outcome.text.empty()) {
    fail_with_note(completed, outcome.text);
  } else {
    completed.outcome = outcome;
  }
  return completed;
}

void fail_with_note(CompletedCheck& completed, std::string_view text) {
  completed.outcome = {CheckOutcome::Kind::Failed, std::string(text)};
  completed.captured += "note: " + std::string(text);
}

void apply_failure_after_result(CompletedCheck& completed) {
  // Only a pass is overturned; a check that has already failed keeps its first reason and gets no
  // second note.
  if (completed.outcome.kind == CheckOutcome::Kind::Passed) {
    fail_with_note(completed, "panicked after reporting success");
  }
}

}  // namespace tov
