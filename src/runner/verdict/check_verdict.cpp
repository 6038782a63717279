/*
 * Decides a check's outcome in layers, keeping no state between calls. The ending is judged first:
 * checks that did not run, ran out of time or whose process ended wrongly are settled at once, and
 * the rest are weighed by how the entry came back or, where the process was to end, by that end.
 * Weighing an entry first folds the recorded failures into its ending, then holds the result
 * against the should-fail mode. Benchmark figures come last and count only for a check that has
 * passed by then.
 */
#include "runner/verdict/check_verdict.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "benchmarking/figure_text.hpp"
#include "runner/verdict/ending_text.hpp"

namespace tov {
namespace {

using Failures = std::vector<CheckRecord::Failure>;

// The ending the verdict is judged on, with the failure that decides it.
struct Judged {
  // CaughtFailure is kept apart from Failed because its note must give the place and message; both
  // count as failing when a check should fail.
  enum class Kind { Returned, ReturnedError, Failed, CaughtFailure, Skipped };
  Kind kind;
  std::string text;   // the error text, the failure's message, or why it skipped
  std::string where;  // where a caught failure was raised
};

CheckOutcome failed(std::string note) { return {CheckOutcome::Kind::Failed, std::move(note)}; }

// The first in recorded order, or null; the pointer leads into `failures` and lasts no longer than
// its elements.
const CheckRecord::Failure* first_with(const Failures& failures, FailureFate fate) {
  const auto first = std::find_if(failures.begin(), failures.end(),
                                  [fate](const auto& each) { return each.fate == fate; });
  return first == failures.end() ? nullptr : &*first;
}

std::string place(const CheckRecord::Failure& failure) {
  return failure.file + ":" + std::to_string(failure.line) + ":" + std::to_string(failure.column);
}

// Folds the failures into the ending; the order of the steps is the order of precedence. A check
// that returned with both a WentOn and a Raised failure is Failed with the WentOn message, while
// one with a Raised and an OnHelper failure is a CaughtFailure.
Judged judged_ending(const EntryEnding& ending, const Failures& failures) {
  using Kind = Judged::Kind;
  Judged judged{Kind::Returned, ending.text, {}};
  switch (ending.kind) {
    case EntryEnding::Kind::Returned:
    case EntryEnding::Kind::ThreadExited:
    case EntryEnding::Kind::BuiltOnly:
      break;
    case EntryEnding::Kind::ReturnedError:
      judged.kind = Kind::ReturnedError;
      break;
    case EntryEnding::Kind::Skipped:
    case EntryEnding::Kind::NotRun:
      judged.kind = Kind::Skipped;
      break;
    case EntryEnding::Kind::Failed:
    case EntryEnding::Kind::NotReturned: {
      // There may be no such failure, as when the process ended before the check returned; the
      // text is then empty.
      const auto* left = first_with(failures, FailureFate::EndedCheck);
      judged = {Kind::Failed, left ? left->message : std::string(), {}};
      break;
    }
  }
  // Holds `judged` by reference, so each test below sees what the step before it decided. A skip
  // counts as going on, so a recorded failure overrides it.
  const auto went_on = [&judged] {
    return judged.kind == Kind::Returned || judged.kind == Kind::Skipped;
  };
  if (const auto* recorded = first_with(failures, FailureFate::WentOn); recorded && went_on()) {
    judged = {Kind::Failed, recorded->message, {}};
  }
  // Unlike the two other steps, this one also replaces a returned error.
  if (const auto* caught = first_with(failures, FailureFate::Raised);
      caught && judged.kind != Kind::Failed) {
    judged = {Kind::CaughtFailure, caught->message, place(*caught)};
  }
  if (const auto* helper = first_with(failures, FailureFate::OnHelper); helper && went_on()) {
    judged = {Kind::Failed, helper->message, {}};
  }
  return judged;
}

// The verdict by the check's should-fail mode on how its entry came back.
CheckOutcome returned_verdict(const ShouldFail& should_fail, const EntryEnding& ending,
                              const Failures& failures) {
  using Kind = Judged::Kind;
  // Its report says the thread ended, whatever the check was expected to do.
  if (ending.kind == EntryEnding::Kind::ThreadExited) return failed({});
  const Judged judged = judged_ending(ending, failures);
  // It does not apply here, whatever it was expected to do.
  if (judged.kind == Kind::Skipped) return {CheckOutcome::Kind::Ignored, judged.text};
  // A returned error is not a failure here: a check that should fail and returns one is told it
  // did not fail as expected.
  const bool failure = judged.kind == Kind::Failed || judged.kind == Kind::CaughtFailure;
  switch (should_fail.mode) {
    case ShouldFail::Mode::No:
      switch (judged.kind) {
        case Kind::Returned:
          return {};
        case Kind::ReturnedError:
          return failed(judged.text);
        case Kind::Failed:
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
      // Only the deciding failure's message is searched. If one failure went on and a later one
      // ended the check, the text must be in the later one's.
      if (judged.text.find(should_fail.expected_text) != std::string::npos) return {};
      return failed("failure message did not contain the expected text `" +
                    std::string(should_fail.expected_text) + "`");
  }
  return failed({});
}

// Every mode but Exits is worded as a signal, so a check whose mode is Returns must not come here.
// Status 3 with the text `bye` gives "to exit with status 3, writing `bye`".
std::string expected_ending(const ExpectedEnd& expected) {
  std::string text = expected.mode == ExpectedEnd::Mode::Exits
                         ? "to exit with status " + std::to_string(expected.number)
                         : "to be killed by signal " + std::to_string(expected.number) + " (" +
                               signal_name(expected.number) + ")";
  if (!expected.output_text.empty()) {
    text.append(", writing `").append(expected.output_text).append("`");
  }
  return text;
}

// The verdict on a check expected to end its process, which ended as `end`.
CheckOutcome ended_verdict(const CheckDescriptor& check, const CheckRecord& record,
                           const ChildEnding& end) {
  const ExpectedEnd& expected = check.expected_end;
  // Everything but NotReturned counts, so a check that failed, skipped or ended its thread came
  // back too.
  const bool returned = record.entry.kind != EntryEnding::Kind::NotReturned;
  const auto way = expected.mode == ExpectedEnd::Mode::Exits ? ChildEnding::Kind::Exited
                                                              : ChildEnding::Kind::Signalled;
  // Coming back first rules out a match: a check expected to exit with status 0 that returns, its
  // process then exiting with 0, still fails with "it returned".
  const bool ended_so = !returned && end.kind == way && end.number == expected.number;
  // The flag has to be true even for a check that expects no text, or its right end is refused
  // below.
  if (ended_so && record.wrote_expected_text) {
    // A failure recorded before that end fails it as it would a check that
    // returned; with none recorded, its end is all it was to do.
    if (record.failures.empty()) return {};
    // Judged as Returned, since NotReturned would itself count as a failure.
    const CheckOutcome so_far =
        returned_verdict(check.should_fail, {EntryEnding::Kind::Returned, {}}, record.failures);
    // Any other outcome passes, such as that of a should-fail check whose recorded failure is the
    // one it wanted.
    if (so_far.kind == CheckOutcome::Kind::Failed) return so_far;
    return {};
  }
  // Stays empty when the process ended before the check came back.
  std::optional<CheckOutcome> came_back;
  if (returned) came_back = returned_verdict(check.should_fail, record.entry, record.failures);
  // It does not apply here, whatever it was expected to do.
  if (came_back && came_back->kind == CheckOutcome::Kind::Ignored) return *came_back;
  // What happened instead, to follow the expectation: "expected the check's process to exit with
  // status 3; its process was killed by signal 6 (SIGABRT)".
  std::string how;
  if (ended_so) {
    how = "it did not write it";
  } else if (came_back && came_back->kind == CheckOutcome::Kind::Failed) {
    how = came_back->text.empty() ? "it failed" : "it failed: " + came_back->text;
  } else if (came_back) {
    how = "it returned";
  } else {
    how = "its process " + process_ending(end);
  }
  return failed("expected the check's process " + expected_ending(expected) + "; " + how);
}

// A benchmark that ran as it should was measured, unless its figures are
// confirmed slower than its baseline's beyond the threshold.
CheckOutcome measured_verdict(const detail::Measured& measured) {
  // Lists the failed comparisons as NAME RATIO [LOW, HIGH], parted by commas; if it stays empty,
  // none failed.
  std::string slower;
  for (const detail::BaselineCheck& each : measured.against_baseline) {
    if (!each.failed) continue;
    slower += (slower.empty() ? "" : ", ") + each.name + " " + detail::ratio_text(each.ratio) + " [" +
              detail::ratio_text(each.ratio_interval.low) + ", " + detail::ratio_text(each.ratio_interval.high) +
              "]";
  }
  if (slower.empty()) return {CheckOutcome::Kind::Measured, {}};
  return failed("slower than its baseline: " + slower);
}

CheckOutcome ending_verdict(const CheckDescriptor& check, const CheckRecord& record) {
  if (record.entry.kind == EntryEnding::Kind::NotRun) return {CheckOutcome::Kind::Ignored, {}};
  if (record.entry.kind == EntryEnding::Kind::BuiltOnly) return {};
  if (!record.process) return returned_verdict(check.should_fail, record.entry, record.failures);
  const ChildEnding& end = record.process->ending;
  // Tested before the expected end, so a check that was to be killed by a signal does not pass by
  // being killed at its limit.
  if (end.kind == ChildEnding::Kind::OutOfTime) {
    return failed("the check ran out of time: still running after " +
                  seconds_of(record.process->limit) + ", it was killed");
  }
  if (check.expected_end.mode != ExpectedEnd::Mode::Returns) {
    return ended_verdict(check, record, end);
  }
  // The should-fail mode is not asked: ending the process is no way to fail as expected.
  if (record.entry.kind == EntryEnding::Kind::NotReturned) {
    return failed("the check's process " + process_ending(end) + " before the check returned");
  }
  // This too comes before the should-fail mode, so a check that failed as it should still fails if
  // its process then exits with status 1.
  if (end.kind != ChildEnding::Kind::Exited || end.number != 0) {
    return failed("the check returned, then its process " + process_ending(end));
  }
  return returned_verdict(check.should_fail, record.entry, record.failures);
}

}  // namespace

CheckOutcome check_verdict(const CheckDescriptor& check, const CheckRecord& record) {
  CheckOutcome outcome = ending_verdict(check, record);
  // A failed or ignored check keeps its outcome, whatever its figures say.
  if (!record.measured || outcome.kind != CheckOutcome::Kind::Passed) return outcome;
  return measured_verdict(*record.measured);
}

}  // namespace tov
