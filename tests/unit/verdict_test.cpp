// A check's verdict, judged from its record (how its entry function ended,
// every failure recorded, its own process's end when it ran in one, the
// text it wrote) against what it expects: for each should-fail mode, each
// end expected of its process; and the record as it travels from a child.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "process/child_process.hpp"
#include "runner/verdict/check_verdict.hpp"
#include "runner/verdict/record_wire.hpp"

namespace {

using tov::CheckOutcome;
using tov::CheckRecord;
using tov::EntryEnding;
using tov::FailureFate;
using tov::RecordedFailure;

// File and column are fixed, so a row that expects a location in its text varies only the line: 9
// gives `src/a.cpp:9:3`.
CheckRecord::Failure failure(std::string message, FailureFate fate, std::uint32_t line = 7) {
  return {std::move(message), "src/a.cpp", line, 3, fate};
}

// Sets only what a check expects; the default `end` stands for a check that should simply return.
tov::CheckDescriptor expecting(tov::ShouldFail should_fail, tov::ExpectedEnd end = {}) {
  tov::CheckDescriptor descriptor;
  descriptor.should_fail = should_fail;
  descriptor.expected_end = end;
  return descriptor;
}

// Judges a check that ran without a process of its own: the record gets no process end, and its
// last field, whether the expected text was written, is false.
CheckOutcome check_verdict(const tov::ShouldFail& should_fail, const EntryEnding& ending,
                           const std::vector<CheckRecord::Failure>& failures) {
  return tov::check_verdict(expecting(should_fail), {ending, failures, std::nullopt, false});
}

// Any recorded failure fails an ordinary check, even one that returned or skipped afterwards.
// Should-fail turns that round, with one exception: a check whose thread exited fails in both
// modes. A skip without failures is ignored in both.
TEST(CheckVerdict, ComesFromTheEndingAndEveryRecordedFailure) {
  const tov::ShouldFail no;
  const tov::ShouldFail yes{tov::ShouldFail::Mode::Yes, {}};
  // The text need only be contained in the message: "has x" and "x!" both satisfy it.
  const tov::ShouldFail saying_x{tov::ShouldFail::Mode::YesWithExpectedText, "x"};
  using Ending = EntryEnding::Kind;
  using Kind = CheckOutcome::Kind;
  struct Case {
    // Names the row in a failing test's trace, since the rows have no other label.
    const char* what;
    tov::ShouldFail should_fail;
    EntryEnding ending;
    std::vector<CheckRecord::Failure> failures;
    Kind kind;
    // Compared even when empty: where the recorded failures already tell the story, the verdict
    // must add no words of its own.
    std::string text;
  };
  const std::string not_as_expected = "check did not fail as expected";
  // Two rules are easy to miss. The note about a caught failure appears only when no other failure
  // explains the verdict: with an expectation before it, the text stays empty. And the expected
  // text is sought in one message, not in all: of "a" and "x", both of which went on, "a" is
  // judged and the check fails, while after a caught "a" the "x!" that ended the check is judged
  // and it passes.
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
  // The comparisons below do not stop the loop, so one wrong row still lets the others be judged.
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const CheckOutcome outcome = check_verdict(each.should_fail, each.ending, each.failures);
    EXPECT_EQ(outcome.kind, each.kind);
    EXPECT_EQ(outcome.text, each.text);
  }
}

// A check that ran in a child of its own is judged on its process's end as
// well, against the end it expects; one the run does not run, or only
// builds, is judged as such. Among them the checks that once passed when
// they had failed: one expected to exit that recorded a failure first, one
// whose only failure it caught, a helper's failure.
TEST(CheckVerdict, OfACheckInAChildComesFromItsProcesssEndToo) {
  using Ending = EntryEnding::Kind;
  using End = tov::ChildEnding::Kind;
  using Kind = CheckOutcome::Kind;
  const tov::ShouldFail no;
  const tov::ShouldFail yes{tov::ShouldFail::Mode::Yes, {}};
  // Default-constructed: the check is to return, and its process to exit with status 0 after that.
  const tov::ExpectedEnd returns;
  const tov::ExpectedEnd exits_3{tov::ExpectedEnd::Mode::Exits, 3, {}};
  const tov::ExpectedEnd exits_0{tov::ExpectedEnd::Mode::Exits, 0, {}};
  // Both halves count: the process must die of SIGABRT and must have written the text. The record
  // carries the second half as its last field, already decided.
  const tov::ExpectedEnd aborts_saying{tov::ExpectedEnd::Mode::Signalled, SIGABRT, "out of range"};
  // Each end comes 1500 ms after the start, which the rows that ran out of time expect to read as
  // "1.5 s". The number is an exit status or a signal, depending on the kind.
  const auto ended = [](End kind, int number) {
    return tov::ProcessEnd{{kind, number}, std::chrono::milliseconds(1500)};
  };
  struct Case {
    const char* what;
    tov::ShouldFail should_fail;
    tov::ExpectedEnd expected;
    // Holds the complete record, process end included, because here the verdict depends on how the
    // entry function's ending and the process's end fit together.
    CheckRecord record;
    Kind kind;
    std::string text;
  };
  // Says what was expected; each row adds what happened instead. Exiting with 4 gives "expected
  // the check's process to exit with status 3; its process exited with status 4".
  const std::string to_exit_3 = "expected the check's process to exit with status 3; ";
  // A check expected to exit should leave its entry function unfinished, so NotReturned with
  // status 3 passes, while returning is itself the fault. A failure recorded before the right exit
  // still fails the check unless it should fail. Running out of time is reported in the same words
  // whatever end was expected. Where there is no process end, as for a forked copy that returns or
  // a check that was not run, the expected exit is not held against the check.
  const std::vector<Case> cases{
      {"returned, exited cleanly", no, returns,
       {{Ending::Returned, {}}, {}, ended(End::Exited, 0), false}, Kind::Passed, ""},
      {"returned after an expectation", no, returns,
       {{Ending::Returned, {}}, {failure("a", FailureFate::WentOn)}, ended(End::Exited, 0), false},
       Kind::Failed, ""},
      {"its process exited first", no, returns,
       {{Ending::NotReturned, {}}, {}, ended(End::Exited, 0), false}, Kind::Failed,
       "the check's process exited with status 0 before the check returned"},
      {"its process was killed first", no, returns,
       {{Ending::NotReturned, {}}, {}, ended(End::Signalled, SIGSEGV), false}, Kind::Failed,
       "the check's process was killed by signal 11 (SIGSEGV) before the check returned"},
      {"returned, then its process exited 1", no, returns,
       {{Ending::Returned, {}}, {}, ended(End::Exited, 1), false}, Kind::Failed,
       "the check returned, then its process exited with status 1"},
      {"its thread exited", no, returns,
       {{Ending::ThreadExited, {}}, {failure("exited", FailureFate::EndedCheck)},
        ended(End::Exited, 0), false},
       Kind::Failed, ""},
      {"out of time", no, returns, {{Ending::NotReturned, {}}, {}, ended(End::OutOfTime, 0), false},
       Kind::Failed, "the check ran out of time: still running after 1.5 s, it was killed"},
      {"expected to exit, out of time", no, exits_3,
       {{Ending::NotReturned, {}}, {}, ended(End::OutOfTime, 0), true}, Kind::Failed,
       "the check ran out of time: still running after 1.5 s, it was killed"},
      {"exited as expected", no, exits_3,
       {{Ending::NotReturned, {}}, {}, ended(End::Exited, 3), true}, Kind::Passed, ""},
      {"exited as expected after a failed expectation", no, exits_3,
       {{Ending::NotReturned, {}}, {failure("a", FailureFate::WentOn)}, ended(End::Exited, 3), true},
       Kind::Failed, ""},
      {"exited as expected after a failure it caught", no, exits_3,
       {{Ending::NotReturned, {}}, {failure("a", FailureFate::Raised, 9)}, ended(End::Exited, 3),
        true},
       Kind::Failed, "a check failure was raised at src/a.cpp:9:3 and caught: a"},
      {"exited as expected after a helper's failure", no, exits_3,
       {{Ending::NotReturned, {}}, {failure("a", FailureFate::OnHelper)}, ended(End::Exited, 3),
        true},
       Kind::Failed, ""},
      {"exited with another status", no, exits_3,
       {{Ending::NotReturned, {}}, {}, ended(End::Exited, 4), true}, Kind::Failed,
       to_exit_3 + "its process exited with status 4"},
      {"returned instead of exiting", no, exits_3,
       {{Ending::Returned, {}}, {}, ended(End::Exited, 0), true}, Kind::Failed,
       to_exit_3 + "it returned"},
      {"failed instead of exiting", no, exits_3,
       {{Ending::Failed, {}}, {failure("a", FailureFate::EndedCheck)}, ended(End::Exited, 0), true},
       Kind::Failed, to_exit_3 + "it failed"},
      {"returned an error instead of exiting", no, exits_3,
       {{Ending::ReturnedError, "no such matrix"}, {}, ended(End::Exited, 0), true}, Kind::Failed,
       to_exit_3 + "it failed: no such matrix"},
      {"skipped instead of exiting", no, exits_3,
       {{Ending::Skipped, "no device"}, {}, ended(End::Exited, 0), true}, Kind::Ignored,
       "no device"},
      {"aborted without the text", no, aborts_saying,
       {{Ending::NotReturned, {}}, {}, ended(End::Signalled, SIGABRT), false}, Kind::Failed,
       "expected the check's process to be killed by signal 6 (SIGABRT), writing `out of range`; "
       "it did not write it"},
      {"aborted with the text", no, aborts_saying,
       {{Ending::NotReturned, {}}, {}, ended(End::Signalled, SIGABRT), true}, Kind::Passed, ""},
      {"aborted instead of exiting", no, exits_0,
       {{Ending::NotReturned, {}}, {}, ended(End::Signalled, SIGABRT), true}, Kind::Failed,
       "expected the check's process to exit with status 0; its process was killed by signal 6 "
       "(SIGABRT)"},
      {"should fail, exited as expected", yes, exits_3,
       {{Ending::NotReturned, {}}, {}, ended(End::Exited, 3), true}, Kind::Passed, ""},
      {"should fail, failed then exited as expected", yes, exits_3,
       {{Ending::NotReturned, {}}, {failure("a", FailureFate::WentOn)}, ended(End::Exited, 3), true},
       Kind::Passed, ""},
      {"a copy it forked, returning", no, exits_3,
       {{Ending::Returned, {}}, {}, std::nullopt, false}, Kind::Passed, ""},
      {"not run", no, returns, {{Ending::NotRun, {}}, {}, std::nullopt, false}, Kind::Ignored, ""},
      {"not run, expected to exit", no, exits_3, {{Ending::NotRun, {}}, {}, std::nullopt, false},
       Kind::Ignored, ""},
      {"built only, expected to fail", yes, returns,
       {{Ending::BuiltOnly, {}}, {}, std::nullopt, false}, Kind::Passed, ""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Calls the library function directly, since the three-argument helper above would drop the
    // process end.
    const CheckOutcome outcome =
        tov::check_verdict(expecting(each.should_fail, each.expected), each.record);
    EXPECT_EQ(outcome.kind, each.kind);
    EXPECT_EQ(outcome.text, each.text);
  }
}

// A record read back from its wire form is the record sent, whatever its
// size; anything else read as one is none.
TEST(RecordWire, ARecordReadsBackAsSentAndNothingElseReadsAsOne) {
  // The commonest shape of record: returned, with no text and no failures.
  const CheckRecord trivial{{EntryEnding::Kind::Returned, {}}, {}, std::nullopt, false};
  // Small enough to be built without allocating.
  EXPECT_LE(tov::wire_record(trivial).size(), std::string().capacity());
  // Numbers joined by commas, 588,890 bytes in all. As the pieces differ, a lost, repeated or
  // swapped stretch changes the text, which a run of one letter would not show.
  std::string long_text;
  for (int piece = 0; piece < 100000; ++piece) long_text += std::to_string(piece) + ",";
  CheckRecord large{{EntryEnding::Kind::ReturnedError, long_text}, {}, std::nullopt, false};
  // Message and line both carry the index, so failures read back in the wrong order would not
  // compare equal.
  for (std::uint32_t each = 0; each < 2000; ++each) {
    large.failures.push_back(failure("failure " + std::to_string(each), FailureFate::WentOn, each));
  }
  // Puts a long message behind two thousand short ones, with another file and fate, so that a
  // length misread earlier would show here.
  large.failures.push_back({long_text, "a/long/file.cpp", 1, 2, FailureFate::OnHelper});
  for (const CheckRecord* record : std::vector<const CheckRecord*>{&trivial, &large}) {
    const auto read = tov::read_record(tov::wire_record(*record));
    // Must stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->entry.kind, record->entry.kind);
    EXPECT_EQ(read->entry.text, record->entry.text);
    // Stops the test on a difference, so the loop cannot index past the end of a shorter list.
    ASSERT_EQ(read->failures.size(), record->failures.size());
    for (std::size_t at = 0; at < record->failures.size(); ++at) {
      const auto& sent = record->failures[at];
      const auto& got = read->failures[at];
      EXPECT_EQ(std::tie(got.message, got.file, got.line, got.column, got.fate),
                std::tie(sent.message, sent.file, sent.line, sent.column, sent.fate));
    }
  }
  // Has both an entry text and a failure, so the cuts below fall inside each of them as well as
  // between them.
  const CheckRecord small{{EntryEnding::Kind::Skipped, "why"}, {failure("a", FailureFate::Raised)},
                          std::nullopt, false};
  const std::string wire = tov::wire_record(small);
  // Tries every proper prefix, from the empty string to one byte short. None may be taken for a
  // shorter but complete record, so a sender that dies midway leaves something the reader can tell
  // from a whole one.
  for (std::size_t cut = 0; cut < wire.size(); ++cut) {
    EXPECT_FALSE(tov::read_record(wire.substr(0, cut))) << cut;
  }
  // The reader must use up its input exactly: one byte left over makes it no record.
  EXPECT_FALSE(tov::read_record(wire + "x"));
  std::string unknown_kind = wire;
  // The rest of the bytes stay as they were, so the refusal can come only from the value of the
  // first.
  unknown_kind[0] = static_cast<char>(0x7f);
  EXPECT_FALSE(tov::read_record(unknown_kind));
}

// Interim updates carry each failure once as it is recorded, and again only
// as its fate changes; joined, they read back as the failures so far.
TEST(RecordWire, InterimUpdatesCarryOnlyWhatChanged) {
  const tov::SourceLocation at("src/a.cpp", 4, 2);
  std::vector<RecordedFailure> failures;
  // The fates already sent, one for each failure; interim_updates brings it up to date on each
  // call. The same list has to accompany the same failures throughout, or changes would be sent
  // twice or missed.
  std::vector<FailureFate> told;
  std::string joined;
  // No failures give an empty string, not an empty message of some kind.
  EXPECT_EQ(tov::interim_updates(failures, told), "");
  std::size_t longest = 0;
  // One failure is added before each call, so each update should hold just that one. Had it held
  // all of them, the last would carry 500 messages and far exceed the 64 bytes allowed below.
  for (int each = 0; each < 500; ++each) {
    failures.push_back({{"failure " + std::to_string(each), at}, FailureFate::Raised});
    const std::string update = tov::interim_updates(failures, told);
    longest = std::max(longest, update.size());
    joined += update;
  }
  // Each update as long as one failure, not as all of them so far.
  EXPECT_LT(longest, 64u);
  // Nothing has changed since the last call, so there is nothing to send; this also shows that the
  // call did record what it sent.
  EXPECT_EQ(tov::interim_updates(failures, told), "");
  // Changes a failure from the middle of the list, so the update must say which one it means and
  // cannot just describe the newest.
  failures[3].fate = FailureFate::WentOn;
  const std::string settled = tov::interim_updates(failures, told);
  EXPECT_LT(settled.size(), 64u);
  // The joined text now mentions failure 3 twice, first as Raised and then as WentOn.
  joined += settled;
  const auto read = tov::read_interim(joined);
  ASSERT_TRUE(read.has_value());
  // 500 and not 501: the second mention changes the failure's fate and adds no new one. The loop
  // below then expects the later fate.
  ASSERT_EQ(read->size(), failures.size());
  for (std::size_t each = 0; each < failures.size(); ++each) {
    EXPECT_EQ((*read)[each].message, failures[each].failure.message);
    EXPECT_EQ((*read)[each].fate, failures[each].fate);
    EXPECT_EQ((*read)[each].file, "src/a.cpp");
    EXPECT_EQ((*read)[each].line, 4u);
  }
  // One byte short spoils only the last update, yet the whole text is refused, not read as far as
  // it goes.
  EXPECT_FALSE(tov::read_interim(joined.substr(0, joined.size() - 1)));
  // An update may only name a failure already sent, or the next.
  std::vector<FailureFate> none;
  // With an empty list of fates told, this is a valid first update, which names failure 0.
  std::string skipping = tov::interim_updates({{{"a", at}, FailureFate::WentOn}}, none);
  // Now it names failure 1 while none has been sent, so the next allowed is 0 and the reader
  // refuses it.
  skipping[0] = 1;
  EXPECT_FALSE(tov::read_interim(skipping));
}

// Through a child process and the report channel, a record many of the
// channel's records long arrives whole, as do many interim updates.
TEST(RecordWire, ARecordOfAnySizeCrossesTheReportChannel) {
  std::string long_text;
  // Twice as many pieces as above, 1,288,890 bytes, to need many of the channel's records.
  for (int piece = 0; piece < 200000; ++piece) long_text += std::to_string(piece) + ",";
  const std::string record = tov::wire_record(
      {{EntryEnding::Kind::Failed, {}}, {failure(long_text, FailureFate::EndedCheck)}, {}, false});
  std::vector<RecordedFailure> failures;
  std::vector<FailureFate> told;
  std::string updates;
  // Builds here, in the parent, the exact bytes the child should send, one update for each
  // failure.
  for (int each = 0; each < 2000; ++each) {
    failures.push_back({{"failure " + std::to_string(each), tov::SourceLocation("f", 1, 1)},
                        FailureFate::WentOn});
    updates += tov::interim_updates(failures, told);
  }
  // What the lambda returns becomes the child's exit status, checked below: 0 when everything was
  // sent, 1 when a send failed.
  const auto run = tov::run_in_child(
      [&](const tov::ReportTo& report) {
        // The child starts from empty lists and adds one failure at a time, as the parent did
        // above. Its updates are therefore the same pieces in the same order, and can be compared
        // byte for byte once joined.
        std::vector<FailureFate> sent;
        std::vector<RecordedFailure> so_far;
        for (const RecordedFailure& each : failures) {
          so_far.push_back(each);
          // Gives up at the first failed send, so the status tells a channel that refused data
          // from one that lost it.
          if (!tov::send_interim_report(report, tov::interim_updates(so_far, sent))) return 1;
        }
        return tov::send_report(report, record) ? 0 : 1;
      },
      true, std::chrono::minutes(5));
  // Without a run there is no ending or report to look at, so the test stops here.
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->ending.kind, tov::ChildEnding::Kind::Exited);
  EXPECT_EQ(run->ending.number, 0);
  // Compared inside EXPECT_TRUE, with only the sizes printed, so that a mismatch does not write
  // more than a megabyte of text.
  EXPECT_TRUE(run->report == record) << run->report.size() << " bytes of " << record.size();
  EXPECT_TRUE(run->interim == updates) << run->interim.size() << " bytes of " << updates.size();
}

// A failure is settled as the one being handled only when it is the last
// raised: one thrown by hand is not mistaken for an earlier one.
TEST(FailureRecord, SettlesOnlyTheLastRaisedFailureItIsAskedAbout) {
  tov::FailureRecord record;
  // The two differ in message and in line, so asking about one cannot match the other.
  const tov::RaisedFailure first{"a", tov::SourceLocation("src/a.cpp", 1, 1)};
  const tov::RaisedFailure second{"b", tov::SourceLocation("src/a.cpp", 2, 1)};
  // Both are added as Raised, the fate that leaves a failure open to being settled; the second is
  // now the last of them.
  record.add(first, FailureFate::Raised);
  record.add(second, FailureFate::Raised);
  // Refused because `second` was raised later and is still unsettled; `first` keeps its fate.
  EXPECT_FALSE(record.settle(first, FailureFate::WentOn));
  EXPECT_TRUE(record.settle(second, FailureFate::WentOn));
  // The same question as two lines above, now answered yes: once `second` is settled, `first` is
  // the last failure still Raised. A nested failure therefore has to be settled before the one
  // raised earlier.
  EXPECT_TRUE(record.settle(first, FailureFate::EndedCheck));
  const std::vector<RecordedFailure> failures = record.failures();
  ASSERT_EQ(failures.size(), 2u);
  // Failures stay in the order they were added, whatever the order they were settled in.
  EXPECT_EQ(failures[0].fate, FailureFate::EndedCheck);
  EXPECT_EQ(failures[1].fate, FailureFate::WentOn);
  // This one was never added, so it matches nothing and the record reports that it settled none.
  EXPECT_FALSE(record.settle({"c", tov::SourceLocation("src/a.cpp", 3, 1)}, FailureFate::WentOn));
}

}  // namespace
