/*
 * Pins down the exact text the report formats write for made-up results, without running any
 * check. Results are built from constant descriptors and sent through a format as the events of a
 * run: started, each check started and finished, then run finished. The pieces of text returned
 * are joined and compared with a literal, whole or in part. The pretty, terse and log formats are
 * held to literals, while JSON and JUnit are only compared with a directly constructed format of
 * the same kind.
 */
#include <gtest/gtest.h>

#include "runner/reporting/json_format.hpp"
#include "runner/reporting/junit_format.hpp"
#include "runner/reporting/log_format.hpp"
#include "runner/reporting/pretty_format.hpp"
#include "runner/reporting/terse_format.hpp"

namespace {

using tov::CheckOutcome;
using tov::CompletedCheck;
using Kind = CheckOutcome::Kind;

constexpr tov::CheckDescriptor layouts{.name = "tests::amp_block_layouts_are_bijections"};
constexpr tov::CheckDescriptor beta{.name = "b::beta"};
constexpr tov::CheckDescriptor alpha{.name = "a::alpha"};
// Carries both the flag and a reason, so the reason can be looked for in the pretty, terse and log
// output.
constexpr tov::CheckDescriptor parked{
    .name = "a::parked", .ignore = true, .ignore_message = "not today"};
// Sets two markers at once: the expected line ends in "- should panic", so that marker must win
// over compile_fail.
constexpr tov::CheckDescriptor should_panic{
    .name = "a::panics", .should_fail = {tov::ShouldFail::Mode::Yes, {}}, .compile_fail = true};
// With compile_fail and build_only both set, the line must say "- compile fail", not the "-
// compile" that build_only gets on its own.
constexpr tov::CheckDescriptor compile_fail{.name = "a::no_build", .compile_fail = true, .build_only = true};
constexpr tov::CheckDescriptor build_only{.name = "a::built", .build_only = true};

// The result keeps the descriptor's address, so pass one that outlives it, such as the constants
// above, not a temporary. Whether the check counts as ignored is copied from the descriptor and is
// separate from the outcome's kind, so a caller can set the two apart.
CompletedCheck completed(const tov::CheckDescriptor& descriptor, Kind kind,
                         std::string captured = {}) {
  return {{&descriptor, descriptor.ignore}, {kind, {}}, std::move(captured), {}};
}

// Any format other than Terse gives the pretty one. Both get a default palette, and the expected
// texts hold no colour codes.
std::unique_ptr<tov::ReportFormat> make_format(tov::OutputFormat format, bool show_output) {
  if (format == tov::OutputFormat::Terse) return std::make_unique<tov::TerseFormat>(tov::Palette(), show_output);
  return std::make_unique<tov::PrettyFormat>(tov::Palette(), show_output);
}

// Feeds results through a format the way a run does and returns the report.
std::string feed(tov::ReportFormat& formatter, const std::vector<CompletedCheck>& results,
                 bool one_at_a_time = false, std::size_t filtered_out = 0) {
  tov::RunTally tally(results.size(), filtered_out);
  std::string text = formatter.on(tov::RunStarted{results.size()});
  for (const auto& result : results) {
    text += formatter.on(tov::CheckStarted{result.check, one_at_a_time, !result.check.ignore});
    // Recording comes before the finished event because that event carries tally.reported(); the
    // other way round, the count would be read before this result was in the tally.
    tally.record(result);
    text += formatter.on(tov::CheckFinished{result, tally.reported(), results.size(), one_at_a_time});
  }
  // A fixed 4 ms keeps the summary the same on every run: it rounds to "0.00s" in the expected
  // texts.
  return text + formatter.on(tov::RunFinished{tally, std::chrono::milliseconds(4)});
}

std::string report(tov::OutputFormat format, const std::vector<CompletedCheck>& results,
                   bool show_output = false, bool one_at_a_time = false,
                   std::size_t filtered_out = 0) {
  // Each report gets a new format, so names, output or a line position gathered in one report
  // can't leak into the next.
  return feed(*make_format(format, show_output), results, one_at_a_time, filtered_out);
}

std::string log_line(const CompletedCheck& completed) {
  return tov::LogFormat().on(tov::CheckFinished{completed, 1, 1, false});
}

TEST(PrettyFormat, PassingRunIsSixLines) {
  const std::string expected =
      "\nrunning 1 test\ntest tests::amp_block_layouts_are_bijections ... ok\n\n"
      "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
      "finished in 0.00s\n\n";
  EXPECT_EQ(report(tov::OutputFormat::Pretty, {completed(layouts, Kind::Passed)}), expected);
  // Running one at a time must not change the text of a finished run.
  EXPECT_EQ(report(tov::OutputFormat::Pretty, {completed(layouts, Kind::Passed)}, false, true),
            expected);
}

// Beta fails before alpha, yet the closing list has alpha first, so sorting can be told from run
// order. Alpha captured nothing and gets no stdout section, only its name. The byte 0xFF is not
// valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD. The passing check's output stays out
// because show_output is false.
TEST(PrettyFormat, FailureSectionShowsCapturedOutputThenSortedNames) {
  const std::string expected =
      "\nrunning 3 tests\n"
      "test b::beta ... FAILED\n"
      "test a::alpha ... FAILED\n"
      "test tests::amp_block_layouts_are_bijections ... ok\n"
      "\nfailures:\n"
      "\n---- b::beta stdout ----\nbeta said \xEF\xBF\xBD\n\n"
      "\nfailures:\n    a::alpha\n    b::beta\n"
      "\ntest result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 4 filtered out; "
      "finished in 0.00s\n\n";
  EXPECT_EQ(report(tov::OutputFormat::Pretty,
                   {completed(beta, Kind::Failed, "beta said \xff\n"), completed(alpha, Kind::Failed),
                    completed(layouts, Kind::Passed, "not shown")},
                   false, false, 4),
            expected);
}

TEST(PrettyFormat, ShowOutputAddsSuccessesBeforeFailures) {
  const std::string expected =
      "\nrunning 3 tests\n"
      "test tests::amp_block_layouts_are_bijections ... ok\n"
      "test a::alpha ... ok\n"
      "test b::beta ... FAILED\n"
      "\nsuccesses:\n\n---- a::alpha stdout ----\nhello\n\n\nsuccesses:\n"
      "    a::alpha\n    tests::amp_block_layouts_are_bijections\n"
      "\nfailures:\n\nfailures:\n    b::beta\n"
      "\ntest result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
      "finished in 0.00s\n\n";
  // Only alpha has output, so it alone gets a stdout section, while both passes are listed by
  // name. Beta failed silently, which leaves the first failures heading with nothing under it.
  EXPECT_EQ(report(tov::OutputFormat::Pretty,
                   {completed(layouts, Kind::Passed), completed(alpha, Kind::Passed, "hello\n"),
                    completed(beta, Kind::Failed)},
                   true),
            expected);
}

TEST(PrettyFormat, ResultLinesNameIgnoreReasonsAndMarkers) {
  const std::string text = report(
      tov::OutputFormat::Pretty,
      {completed(parked, Kind::Ignored), completed(should_panic, Kind::Passed),
       completed(compile_fail, Kind::Passed), completed(build_only, Kind::Passed),
       CompletedCheck{{&parked, false}, {Kind::Passed, {}}, {}, {}}},
      false, true);
  EXPECT_NE(text.find("test a::parked ... ignored, not today\n"), std::string::npos);
  EXPECT_NE(text.find("test a::panics - should panic ... ok\n"), std::string::npos);
  EXPECT_NE(text.find("test a::no_build - compile fail ... ok\n"), std::string::npos);
  EXPECT_NE(text.find("test a::built - compile ... ok\n"), std::string::npos);
  EXPECT_NE(text.find("test a::parked ... ok\n"), std::string::npos);
  EXPECT_NE(text.find("4 passed; 0 failed; 1 ignored;"), std::string::npos);
}

TEST(PrettyFormat, SummaryRoundsSecondsToTwoDecimalsAndLongRunningWarningNamesTheCheck) {
  tov::PrettyFormat format({}, false);
  tov::RunTally tally;
  // The pairs sit around the rounding edges: 4999 µs falls to 0.00 and 5001 µs rises to 0.01,
  // while 1995 ms carries into the whole seconds as 2.00. An hour stays in seconds.
  for (const auto& [elapsed, shown] : std::vector<std::pair<std::chrono::microseconds, std::string>>{
           {std::chrono::milliseconds(12345), "12.35"},
           {std::chrono::microseconds(4999), "0.00"},
           {std::chrono::microseconds(5001), "0.01"},
           {std::chrono::microseconds(99996), "0.10"},
           {std::chrono::milliseconds(1995), "2.00"},
           {std::chrono::seconds(3600), "3600.00"}}) {
    EXPECT_NE(format.on(tov::RunFinished{tally, elapsed}).find("finished in " + shown + "s\n"),
              std::string::npos)
        << shown;
  }
  const tov::SelectedCheck check{&alpha, false};
  EXPECT_EQ(format.on(tov::CheckRunningLong{check, std::chrono::seconds(60)}),
            "test a::alpha has been running for over 60 seconds\n");
  EXPECT_EQ(format.on(tov::RunStarted{0}), "\nrunning 0 tests\n");
}

TEST(TerseFormat, WritesACharacterPerResultAndWrapsAtColumn87) {
  std::vector<CompletedCheck> results(90, completed(alpha, Kind::Passed));
  results[3] = completed(parked, Kind::Ignored);
  const std::string text = report(tov::OutputFormat::Terse, results);
  // Three dots, the i and 83 more dots make 87 characters, and then the progress ends the line.
  // The other three of the 90 results start a new line, which gets no progress.
  const std::string first_line = "...i" + std::string(83, '.') + " 87/90\n";
  EXPECT_EQ(text, "\nrunning 90 tests\n" + first_line +
                      "...\ntest result: ok. 89 passed; 0 failed; 1 ignored; 0 measured; 0 "
                      "filtered out; finished in 0.00s\n\n");
}

TEST(TerseFormat, FailureEndsTheLineWithProgressThenGetsALineOfItsOwn) {
  const std::string text =
      report(tov::OutputFormat::Terse,
             {completed(alpha, Kind::Passed), completed(beta, Kind::Failed),
              completed(beta, Kind::Failed), completed(alpha, Kind::Passed)});
  // The first failure interrupts a line holding one dot, so that line is closed with 1/4, which
  // leaves out the failure itself. The second failure finds no open line and adds no progress. The
  // last pass starts a fresh line.
  EXPECT_EQ(text.substr(0, text.find("\nfailures:")),
            "\nrunning 4 tests\n. 1/4\nb::beta --- FAILED\nb::beta --- FAILED\n.");
}

TEST(TerseFormat, OneIgnoredCheckWithAReasonGetsTheReasonAfterTheSummary) {
  EXPECT_EQ(report(tov::OutputFormat::Terse, {completed(parked, Kind::Ignored)}),
            "\nrunning 1 test\ni\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 0 "
            "filtered out; finished in 0.00s\n\ntest: a::parked, ignore_message: not today\n\n");
  // One check is ignored here too, but a pass beside it is enough to drop the reason.
  EXPECT_EQ(report(tov::OutputFormat::Terse,
                   {completed(parked, Kind::Ignored), completed(alpha, Kind::Passed)})
                .find("ignore_message"),
            std::string::npos);
}

TEST(LogLine, NamesTheOutcomeThenTheCheck) {
  EXPECT_EQ(log_line(completed(layouts, Kind::Passed)),
            "ok tests::amp_block_layouts_are_bijections\n");
  EXPECT_EQ(log_line(completed(alpha, Kind::Failed)), "failed a::alpha\n");
  EXPECT_EQ(log_line(completed(parked, Kind::Ignored)), "ignored: not today a::parked\n");
  // The outcome's kind decides the word, even though alpha's descriptor is not marked ignored.
  // With no reason to give, the colon goes too.
  EXPECT_EQ(log_line(completed(alpha, Kind::Ignored)), "ignored a::alpha\n");
}

TEST(TerseFormat, ProgressAfterAFailureCountsEveryResultSoFar) {
  const std::string text =
      report(tov::OutputFormat::Terse,
             {completed(beta, Kind::Failed), completed(alpha, Kind::Passed),
              completed(alpha, Kind::Passed), completed(beta, Kind::Failed)});
  // The 3 counts the earlier failure as well as the two dots on the line being closed.
  EXPECT_EQ(text.substr(0, text.find("\nfailures:")),
            "\nrunning 4 tests\nb::beta --- FAILED\n.. 3/4\nb::beta --- FAILED\n");
}

TEST(Listing, PrettyCountsTestsAndBenchmarksTerseOnlyListsAndTheLogNamesKinds) {
  constexpr tov::CheckDescriptor timing{.name = "a::timing",
                                        .entry = {tov::CheckEntry::Kind::Benchmark, nullptr}};
  const tov::SelectedCheck test{&alpha, false};
  const tov::SelectedCheck benchmark{&timing, false};
  tov::PrettyFormat pretty({}, false);
  tov::TerseFormat terse({}, false);
  tov::LogFormat log;
  EXPECT_EQ(pretty.on(tov::CheckListed{test}), "a::alpha: test\n");
  EXPECT_EQ(terse.on(tov::CheckListed{benchmark}), "a::timing: benchmark\n");
  EXPECT_EQ(log.on(tov::CheckListed{benchmark}), "benchmark a::timing\n");
  EXPECT_EQ(pretty.on(tov::ListingFinished{1, 1}), "\n1 test, 1 benchmark\n");
  // With nothing listed, the blank line before the totals is left out, and zero takes the plural.
  EXPECT_EQ(pretty.on(tov::ListingFinished{0, 0}), "0 tests, 0 benchmarks\n");
  EXPECT_EQ(terse.on(tov::ListingFinished{2, 0}), "");
}

// Each registered name makes its own format, given the run's options: a line
// of the table that named the wrong class or dropped an option shows here.
TEST(ReportFormats, EachNameMakesItsFormatWithTheRunsOptions) {
  const tov::Palette palette;
  const tov::FormatOptions options{palette, true, true, "suite"};
  struct Case {
    std::string_view name;
    std::unique_ptr<tov::ReportFormat> made_directly;
  };
  // A plain array, since unique_ptr can't be copied and a vector filled from a braced list would
  // copy its elements.
  Case cases[] = {
      {"pretty", std::make_unique<tov::PrettyFormat>(palette, true, true)},
      {"terse", std::make_unique<tov::TerseFormat>(palette, true)},
      {"json", std::make_unique<tov::JsonFormat>(true)},
      {"junit", std::make_unique<tov::JunitFormat>("suite")},
  };
  // A pass and a failure with captured text, plus an ignored check, give the options something to
  // act on; with silent passes alone, a dropped show-output option could go unnoticed.
  const std::vector<CompletedCheck> results{
      completed(alpha, Kind::Passed, "said\n"), completed(beta, Kind::Failed, "broke\n"),
      completed(parked, Kind::Ignored)};
  for (Case& each : cases) {
    const tov::FormatDefinition* definition = tov::find_report_format(each.name);
    // Stops the test here on a missing name, because the lines below dereference the definition.
    ASSERT_NE(definition, nullptr) << each.name;
    EXPECT_EQ(definition->format.name, each.name);
    EXPECT_EQ(feed(*definition->make(options), results), feed(*each.made_directly, results))
        << each.name;
  }
  // Names must match exactly, including case, and an empty name finds nothing rather than a
  // default.
  EXPECT_EQ(tov::find_report_format("Pretty"), nullptr);
  EXPECT_EQ(tov::find_report_format(""), nullptr);
}

}  // namespace
