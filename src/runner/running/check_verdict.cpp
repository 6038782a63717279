/*
 * Turns the way a check's entry function ended, together with the failures on its record, into
 * passed, ignored or failed. judged_ending first settles on one ending and the failure that
 * decides it; check_verdict then weighs that against the should-fail mode. A thread exit skips
 * both steps and always fails.
 */
#include "runner/running/check_verdict.hpp"

#include <optional>
#include <utility>

namespace tov {
namespace {

// The ending the verdict is judged on, with the failure that decides it.
struct Judged {
  enum class Kind { Returned, ReturnedError, Failed, CaughtFailure, Skipped };
  Kind kind;
  std::string text;   // the error text, the failure's message, or why it skipped
  std::string where;  // where a caught failure was raised
};

std::string place(const SourceLocation& at) {
  return std::string(at.file()) + ":" + std::to_string(at.line()) + ":" +
         std::to_string(at.column());
}

// The steps below run in order of precedence, each overriding only weaker endings. A check that
// returned with both a recorded and a helper's failure is judged on the recorded one's message.
Judged judged_ending(const EntryEnding& ending, const std::vector<RecordedFailure>& failures) {
  using Kind = Judged::Kind;
  Judged judged{Kind::Returned, ending.text, {}};
  switch (ending.kind) {
    case EntryEnding::Kind::Returned:
    case EntryEnding::Kind::ThreadExited:
      break;
    case EntryEnding::Kind::ReturnedError:
      judged.kind = Kind::ReturnedError;
      break;
    case EntryEnding::Kind::Skipped:
      judged.kind = Kind::Skipped;
      break;
    case EntryEnding::Kind::Failed: {
      const auto left = first_with(failures, FailureFate::EndedCheck);
      judged = {Kind::Failed, left ? left->message : std::string(), {}};
      break;
    }
  }
  // Reads `judged` as it stands at each call, so once a step has made it Failed the later ones
  // leave it alone.
  const auto went_on = [&judged] {
    return judged.kind == Kind::Returned || judged.kind == Kind::Skipped;
  };
  // A skip after a failed expectation is a failure, not a skip; a returned error text stays as it
  // is.
  if (const auto recorded = first_with(failures, FailureFate::WentOn); recorded && went_on()) {
    judged = {Kind::Failed, recorded->message, {}};
  }
  // Unlike the other two steps, this one also overrides a returned error, so the note names the
  // caught failure instead.
  if (const auto caught = first_with(failures, FailureFate::Raised);
      caught && judged.kind != Kind::Failed) {
    judged = {Kind::CaughtFailure, caught->message, place(caught->location)};
  }
  if (const auto helper = first_with(failures, FailureFate::OnHelper); helper && went_on()) {
    judged = {Kind::Failed, helper->message, {}};
  }
  return judged;
}

}  // namespace

CheckOutcome check_verdict(const ShouldFail& should_fail, const EntryEnding& ending,
                           const std::vector<RecordedFailure>& failures) {
  using Kind = Judged::Kind;
  const auto failed = [](std::string text) {
    return CheckOutcome{CheckOutcome::Kind::Failed, std::move(text)};
  };
  // Its report says the thread ended, whatever the check was expected to do.
  if (ending.kind == EntryEnding::Kind::ThreadExited) return failed({});
  const Judged judged = judged_ending(ending, failures);
  // It does not apply here, whatever it was expected to do.
  if (judged.kind == Kind::Skipped) return {CheckOutcome::Kind::Ignored, judged.text};
  // A returned error is not a failure here: a check expected to fail that returns one gets "did
  // not fail as expected".
  const bool failure = judged.kind == Kind::Failed || judged.kind == Kind::CaughtFailure;
  switch (should_fail.mode) {
    case ShouldFail::Mode::No:
      switch (judged.kind) {
        case Kind::Returned:
          return {};
        case Kind::ReturnedError:
          return failed(judged.text);
        case Kind::Failed:
          // No text, since the failure's own report gives the reason and completed_check adds a
          // note only for a text that is not empty.
          return failed({});
        case Kind::CaughtFailure:
          return failed("a check failure was raised at " + judged.where +
                        " and caught: " + judged.text);
        case Kind::Skipped:
          break;  // judged above
      }
      break;
    case ShouldFail::Mode::Yes:
      if (failure) return {};
      return failed("check did not fail as expected");
    case ShouldFail::Mode::YesWithExpectedText:
      if (!failure) return failed("check did not fail as expected");
      // Any part of the message will do: "out of range" is found in "index out of range".
      if (judged.text.find(should_fail.expected_text) != std::string::npos) return {};
      return failed("failure message did not contain the expected text `" +
                    std::string(should_fail.expected_text) + "`");
  }
  return failed({});
}

}  // namespace tov
