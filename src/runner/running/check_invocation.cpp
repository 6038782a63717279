#include "runner/running/check_invocation.hpp"

#include <chrono>
#include <memory>

#include "check_failure/failure_report.hpp"
#include "check_failure/failure_watch.hpp"
#include "process/capture_buffer.hpp"
#include "runner/running/running_checks.hpp"
#include "tov/check_failure.hpp"

namespace tov {
namespace {

struct EntryEnding {
  enum class Kind { Returned, ReturnedError, RaisedFailure, CaughtFailure };
  Kind kind;
  std::string text;    // the error text, or the failure's message
  std::string raised;  // where a caught failure was raised
};

// A failure the check raised and caught ends it as though it had left the
// check.
EntryEnding with_caught_failure(EntryEnding ending, const std::optional<RaisedFailure>& raised) {
  if (ending.kind == EntryEnding::Kind::RaisedFailure || !raised) return ending;
  const SourceLocation& at = raised->location;
  return {EntryEnding::Kind::CaughtFailure, raised->message,
          std::string(at.file()) + ":" + std::to_string(at.line()) + ":" +
              std::to_string(at.column())};
}

EntryEnding call_entry(const CheckDescriptor& descriptor) {
  try {
    const EntryResult result = descriptor.entry.function();
    if (result.failed()) return {EntryEnding::Kind::ReturnedError, result.error_text()};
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

}  // namespace

CompletedCheck invoke_check(const SelectedCheck& check, bool capture) {
  const auto started = std::chrono::steady_clock::now();
  const CaptureHandle buffer = capture ? std::make_shared<CaptureBuffer>() : nullptr;
  EntryEnding ending{EntryEnding::Kind::Returned, {}};
  {
    const RunningCheck running(check.descriptor->name);
    const CaptureScope scope(buffer);
    const FailureWatch watch;
    ending = with_caught_failure(call_entry(*check.descriptor), watch.first_raised());
  }
  CompletedCheck completed{check, judge(check.descriptor->should_fail, ending),
                           buffer ? buffer->take() : std::string(),
                           std::chrono::steady_clock::now() - started};
  // A reason no failure report gives ends the captured output as a note.
  if (!completed.outcome.text.empty()) completed.captured += "note: " + completed.outcome.text;
  return completed;
}

}  // namespace tov
