// A check's verdict, read from how its entry function ended and every
// failure its record holds, for each should-fail mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/running/check_verdict.hpp"

namespace {

using tov::CheckOutcome;
using tov::EntryEnding;
using tov::FailureFate;
using tov::RecordedFailure;

// The line matters only to rows whose text quotes the location: 9 gives src/a.cpp:9:3, with the
// column fixed at 3. Other rows can leave the default.
RecordedFailure failure(std::string message, FailureFate fate, std::uint32_t line = 7) {
  return {{std::move(message), tov::SourceLocation("src/a.cpp", line, 3)}, fate};
}

TEST(CheckVerdict, ComesFromTheEndingAndEveryRecordedFailure) {
  // Without should-fail, a recorded failure outweighs both a normal return and a skip. The skip's
  // reason is then left out: the text is empty, not why.
  const tov::ShouldFail no;
  // A single failure satisfies this mode, even one that was caught or let the check go on. A skip
  // still gives Ignored, and an exited thread still gives Failed although its record holds a
  // failure.
  const tov::ShouldFail yes{tov::ShouldFail::Mode::Yes, {}};
  // The text is looked for as a substring, so has x matches. In these rows the failure that ended
  // the check is the one searched, so a followed by x! passes. When none ended it, a later match
  // does not help: a followed by x, both WentOn, fails.
  const tov::ShouldFail saying_x{tov::ShouldFail::Mode::YesWithExpectedText, "x"};
  using Ending = EntryEnding::Kind;
  using Kind = CheckOutcome::Kind;
  struct Case {
    const char* what;
    tov::ShouldFail should_fail;
    EntryEnding ending;
    std::vector<RecordedFailure> failures;
    Kind kind;
    std::string text;
  };
  // Expected in both should-fail modes when the check returns with an empty record.
  const std::string not_as_expected = "check did not fail as expected";
  // For a check that is not meant to fail, a caught failure is described in the text only when it
  // stands alone. With an expectation before it, or another failure that left the check after it,
  // the verdict is still Failed but the text is empty.
  const std::vector<Case> cases{
      {"returned", no, {Ending::Returned, {}}, {}, Kind::Passed, ""},
      {"returned an error", no, {Ending::ReturnedError, "bad"}, {}, Kind::Failed, "bad"},
      {"left by a failure", no, {Ending::Failed, {}}, {failure("a", FailureFate::EndedCheck)},
       Kind::Failed, ""},
      {"two expectations", no, {Ending::Returned, {}},
       {failure("a", FailureFate::WentOn), failure("b", FailureFate::WentOn)}, Kind::Failed, ""},
      {"a failure it caught", no, {Ending::Returned, {}}, {failure("a", FailureFate::Raised, 9)},
       Kind::Failed, "a check failure was raised at src/a.cpp:9:3 and caught: a"},
      {"caught, then left by another", no, {Ending::Failed, {}},
       {failure("a", FailureFate::Raised), failure("b", FailureFate::EndedCheck)}, Kind::Failed,
       ""},
      {"an expectation, then caught", no, {Ending::Returned, {}},
       {failure("a", FailureFate::WentOn), failure("b", FailureFate::Raised, 11)}, Kind::Failed,
       ""},
      {"a helper's", no, {Ending::Returned, {}}, {failure("a", FailureFate::OnHelper)},
       Kind::Failed, ""},
      {"skipped", no, {Ending::Skipped, "why"}, {}, Kind::Ignored, "why"},
      {"skipped after an expectation", no, {Ending::Skipped, "why"},
       {failure("a", FailureFate::WentOn)}, Kind::Failed, ""},
      {"skipped after a helper's", no, {Ending::Skipped, "why"},
       {failure("a", FailureFate::OnHelper)}, Kind::Failed, ""},
      {"the thread exited", no, {Ending::ThreadExited, {}},
       {failure("exited", FailureFate::EndedCheck)}, Kind::Failed, ""},
      {"should fail, returned", yes, {Ending::Returned, {}}, {}, Kind::Failed, not_as_expected},
      {"should fail, an expectation", yes, {Ending::Returned, {}},
       {failure("a", FailureFate::WentOn)}, Kind::Passed, ""},
      {"should fail, caught", yes, {Ending::Returned, {}}, {failure("a", FailureFate::Raised)},
       Kind::Passed, ""},
      {"should fail, the thread exited", yes, {Ending::ThreadExited, {}},
       {failure("exited", FailureFate::EndedCheck)}, Kind::Failed, ""},
      {"should fail, skipped", yes, {Ending::Skipped, "why"}, {}, Kind::Ignored, "why"},
      {"expected text, in the helper's", saying_x, {Ending::Returned, {}},
       {failure("has x", FailureFate::OnHelper)}, Kind::Passed, ""},
      {"expected text, only in a later expectation", saying_x, {Ending::Returned, {}},
       {failure("a", FailureFate::WentOn), failure("x", FailureFate::WentOn)}, Kind::Failed,
       "failure message did not contain the expected text `x`"},
      {"expected text, in the one that left", saying_x, {Ending::Failed, {}},
       {failure("a", FailureFate::Raised), failure("x!", FailureFate::EndedCheck)}, Kind::Passed,
       ""},
      {"expected text, returned", saying_x, {Ending::Returned, {}}, {}, Kind::Failed,
       not_as_expected},
  };
  for (const Case& each : cases) {
    // Names the row in the output of a failed expectation; the outcome alone would not tell which
    // row it belongs to.
    SCOPED_TRACE(each.what);
    const CheckOutcome outcome = tov::check_verdict(each.should_fail, each.ending, each.failures);
    EXPECT_EQ(outcome.kind, each.kind);
    EXPECT_EQ(outcome.text, each.text);
  }
}

// A failure is settled as the one being handled only when it is the last
// raised: one thrown by hand is not mistaken for an earlier one.
TEST(FailureRecord, SettlesOnlyTheLastRaisedFailureItIsAskedAbout) {
  tov::FailureRecord record;
  const tov::RaisedFailure first{"a", tov::SourceLocation("src/a.cpp", 1, 1)};
  const tov::RaisedFailure second{"b", tov::SourceLocation("src/a.cpp", 2, 1)};
  record.add(first, FailureFate::Raised);
  record.add(second, FailureFate::Raised);
  // The second failure is the last one raised, so a request about the first is refused and must
  // leave its fate as it was.
  EXPECT_FALSE(record.settle(first, FailureFate::WentOn));
  EXPECT_TRUE(record.settle(second, FailureFate::WentOn));
  // Settling the second took it out of the Raised state, which makes the first the last one still
  // raised. The same request that was refused above now succeeds.
  EXPECT_TRUE(record.settle(first, FailureFate::EndedCheck));
  const std::vector<RecordedFailure> failures = record.failures();
  ASSERT_EQ(failures.size(), 2u);
  // Settling changes the fate in place: the failures keep the order in which they were added, not
  // the order in which they were settled.
  EXPECT_EQ(failures[0].fate, FailureFate::EndedCheck);
  EXPECT_EQ(failures[1].fate, FailureFate::WentOn);
  // This failure was never added, and no entry is left in the Raised state, so there is nothing to
  // settle.
  EXPECT_FALSE(record.settle({"c", tov::SourceLocation("src/a.cpp", 3, 1)}, FailureFate::WentOn));
}

}  // namespace
