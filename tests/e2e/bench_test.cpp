// Benchmarks as a built program runs them: listed and selected beside its
// checks, run once as checks in a run of checks, measured with --bench in
// either isolation, held against a saved baseline, and reported in every
// format. Figures vary from run to run, so their lines are held to their
// shape; every other byte is compared.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/programs.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

// A short budget keeps each benchmark's measuring to a fraction of a second.
const std::map<std::string, std::string> quick = {{"TOV_BENCH_BUDGET", "0.05"}};

// An environment passed here replaces `quick` rather than adding to it, so a caller that still
// wants the short budget has to merge its own variables in through with().
ChildResult run_bench_fixture(std::vector<std::string> arguments,
                              std::map<std::string, std::string> environment = quick) {
  return run_child(bench_fixture, {.arguments = std::move(arguments),
                                   .environment = std::move(environment)});
}

// The first map wins where both hold a name, because insert() leaves existing keys alone:
// with(quick, ...) cannot change TOV_BENCH_BUDGET, only add variables beside it.
std::map<std::string, std::string> with(std::map<std::string, std::string> environment,
                                        const std::map<std::string, std::string>& more) {
  environment.insert(more.begin(), more.end());
  return environment;
}

// The report's lines that say `needle`.
std::vector<std::string> lines_with(const std::string& report, const std::string& needle) {
  // Lines are kept whole, without their newline, and in the report's order, so a caller can pick
  // one by its position and match it from end to end.
  std::vector<std::string> found;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(needle) != std::string::npos) found.push_back(line);
  }
  return found;
}

// Digits with an optional fraction, such as 12 or 0.25, but no sign and no exponent: a pattern
// that expects a sign has to put it in front itself.
const std::string number = R"([0-9]+(\.[0-9]+)?)";
// Strings at namespace scope are initialised in the order they are defined, so this one must stay
// below `number` and above `run_figures`, which copies it.
const std::string time_per_call = number + " (ns|us|ms|s)";
// A result of run(): its median per call and how sure it is.
const std::string run_figures = time_per_call + R"(/iter \(\+/- )" + number + R"( %\)(, unstable)?)";

// Compares the whole listing, so the order by name, the kind after each name and the closing
// counts are all fixed. A benchmark with several types or sizes is listed once for each, and
// adding one to the fixture changes this text and the totals in the tests below.
TEST(Benchmarks, AreListedAsBenchmarksBesideTheChecks) {
  const ChildResult listed = run_bench_fixture({"--list"});
  EXPECT_EQ(listed.out,
            "bench::a_plain_check: test\n"
            "bench::adds_by_type::double: benchmark\n"
            "bench::adds_by_type::int: benchmark\n"
            "bench::compares_two_sums: benchmark\n"
            "bench::fails_its_assertion: benchmark\n"
            "bench::fills_by_size::large: benchmark\n"
            "bench::fills_by_size::small: benchmark\n"
            "bench::sums_a_vector: benchmark\n"
            "\n1 test, 7 benchmarks\n");
  // The filter keeps the two sizes and --skip then takes one away. What is left also shows both
  // noun forms: a count of zero is plural, a count of one is not.
  EXPECT_EQ(run_bench_fixture({"--list", "fills", "--skip", "small"}).out,
            "bench::fills_by_size::large: benchmark\n\n0 tests, 1 benchmark\n");
}

// Without --bench each benchmark is a check: its bodies run once, and a
// failed assertion in one fails it, in either isolation.
TEST(Benchmarks, RunOnceAsChecksInARunOfChecks) {
  for (const std::string isolation : {"thread", "process"}) {
    SCOPED_TRACE(isolation);
    // One thread makes the checks finish one after another, so their lines can be compared as one
    // text in a fixed order.
    const ChildResult result = run_bench_fixture(
        {"--test-threads", "1"}, with(quick, {{"TOV_TEST_ISOLATION", isolation}}));
    const std::string out = normalised(result.out);
    // The result lines end where the failures section starts. Were that section absent, find()
    // would return npos, substr() would keep the whole report and the comparison would fail.
    EXPECT_EQ(out.substr(0, out.find("\nfailures:")),
              "\nrunning 8 tests\n"
              "test bench::a_plain_check ... ok\n"
              "test bench::adds_by_type::double ... ok\n"
              "test bench::adds_by_type::int ... ok\n"
              "test bench::compares_two_sums ... ok\n"
              "test bench::fails_its_assertion ... FAILED\n"
              "test bench::fills_by_size::large ... ok\n"
              "test bench::fills_by_size::small ... ok\n"
              "test bench::sums_a_vector ... ok\n");
    EXPECT_NE(out.find("assertion `left == right` failed\n  left: 4\n right: 5\n"),
              std::string::npos);
    // The seven benchmarks count as ordinary checks here: with the plain check they make 8, of
    // which one fails, and none is reported as measured.
    EXPECT_NE(out.find(summary("FAILED", "7 passed; 1 failed; 0 ignored; 0 measured; "
                                         "0 filtered out")),
              std::string::npos);
    EXPECT_EQ(result.exit_status, failure_status);
  }
}

// --bench measures the benchmarks, each alone, and reports the checks
// ignored; --bench --test runs the checks too.
TEST(Benchmarks, AreMeasuredWithBenchInEitherIsolation) {
  for (const std::string isolation : {"thread", "process"}) {
    SCOPED_TRACE(isolation);
    const auto environment = with(quick, {{"TOV_TEST_ISOLATION", isolation}});
    // Skipping "fails" leaves out the one benchmark that would fail the run, so of the 8 entries 6
    // are measured, the plain check is ignored and 1 is filtered out.
    const ChildResult result =
        run_bench_fixture({"--bench", "--skip", "fails", "--test-threads", "1"}, environment);
    const std::string out = normalised(result.out);
    const std::vector<std::string> measured = lines_with(out, " ... bench: ");
    // Stops the test here on a wrong count, since the fixed positions 2, 3 and 5 read below would
    // otherwise run past the end of the vector.
    ASSERT_EQ(measured.size(), 6u) << out;
    // Position 2 follows the two adds_by_type lines in name order. The comparison may come out as
    // slower or inconclusive, as so short a measurement can be too noisy to decide, but a verdict
    // of faster fails the match.
    EXPECT_TRUE(std::regex_match(
        measured[2], std::regex(R"(test bench::compares_two_sums \.\.\. bench: once )" +
                                time_per_call + ", twice " + time_per_call + ": " + number +
                                "x \\[" + number + "x, " + number +
                                "x\\], (slower|inconclusive) \\(A/A [+-]" + number + " %\\)(, unstable)?")))
        << measured[2];
    // This benchmark reports a rate in items, where sums_a_vector below reports bytes and a share
    // of a copy. The magnitude letter is optional, so small and large rates both match.
    EXPECT_TRUE(std::regex_match(
        measured[3], std::regex(R"(test bench::fills_by_size::large \.\.\. bench: )" +
                                run_figures + ", " + number + "[kMGT]? items/s")))
        << measured[3];
    EXPECT_TRUE(std::regex_match(
        measured[5], std::regex(R"(test bench::sums_a_vector \.\.\. bench: )" + run_figures +
                                ", " + number + " [kMGT]?B/s, " + number + " % of a copy")))
        << measured[5];
    EXPECT_NE(out.find("test bench::a_plain_check ... ignored\n"), std::string::npos);
    EXPECT_NE(out.find(summary("ok", "0 passed; 0 failed; 1 ignored; 6 measured; "
                                     "1 filtered out")),
              std::string::npos)
        << out;
    EXPECT_EQ(result.exit_status, 0);

    // An entry is kept when either filter matches it: "sums_a" and "plain" pick one each, which
    // leaves 6 of the 8 filtered out. With --test added, the plain check that was ignored above
    // now passes.
    const ChildResult both = run_bench_fixture({"--bench", "--test", "sums_a", "plain"}, environment);
    EXPECT_NE(both.out.find("test bench::a_plain_check ... ok\n"), std::string::npos);
    EXPECT_NE(normalised(both.out).find(summary(
                  "ok", "1 passed; 0 failed; 0 ignored; 1 measured; 6 filtered out")),
              std::string::npos)
        << both.out;
  }
}

// A benchmark that fails while being measured counts as failed and not as measured, so the summary
// shows 1 failed beside 0 measured.
TEST(Benchmarks, AFailedAssertionFailsAMeasuredBenchmark) {
  const ChildResult result = run_bench_fixture({"--bench", "fails_its"});
  EXPECT_NE(result.out.find("test bench::fails_its_assertion ... FAILED\n"), std::string::npos);
  EXPECT_NE(normalised(result.out).find(summary(
                "FAILED", "0 passed; 1 failed; 0 ignored; 0 measured; 7 filtered out")),
            std::string::npos);
  EXPECT_EQ(result.exit_status, failure_status);
}

// The formats tools read carry the figures: a JSON event per benchmark,
// JUnit properties, and the log file's word.
TEST(Benchmarks, MachineFormatsCarryTheFigures) {
  const auto experimental = with(quick, {{"TOV_EXPERIMENTAL", "1"}});
  // compares_two_sums matches both filters yet must be reported once, which the count of two
  // events below confirms.
  const ChildResult json = run_bench_fixture(
      {"--bench", "--experimental", "--format", "json", "sums", "compares"}, experimental);
  std::vector<nlohmann::json> events;
  std::istringstream lines(json.out);
  // Each line has to be a JSON document of its own: parse() throws on anything else, an empty line
  // included, and that fails the test.
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  std::vector<nlohmann::json> benches;
  for (const auto& event : events) {
    if (event["type"] == "bench" && event["event"] == "measured") benches.push_back(event);
  }
  // Guards the two indexed reads below, which also rely on the events coming in name order.
  ASSERT_EQ(benches.size(), 2u) << json.out;
  const nlohmann::json& compared = benches[0]["results"][0];
  EXPECT_EQ(benches[0]["name"], "bench::compares_two_sums");
  EXPECT_EQ(compared["first"], "once");
  EXPECT_EQ(compared["second"], "twice");
  // The side named twice is the slower one, so the ratio lies above 1. The exact figure varies and
  // is left open.
  EXPECT_GT(compared["ratio"].get<double>(), 1.0);
  EXPECT_EQ(compared["counters"], "unavailable");
  const nlohmann::json& summed = benches[1]["results"][0];
  EXPECT_EQ(benches[1]["name"], "bench::sums_a_vector");
  // The low and high figures must enclose the median; equal values are allowed, as a very steady
  // measurement could give them.
  EXPECT_LE(summed["low"].get<double>(), summed["median"].get<double>());
  EXPECT_LE(summed["median"].get<double>(), summed["high"].get<double>());
  EXPECT_GT(summed["median"].get<double>(), 0.0);
  EXPECT_GT(summed["copy_share"].get<double>(), 0.0);
  // The event repeats its first result's median at the top level, and both must be the same
  // number.
  EXPECT_EQ(benches[1]["median"], summed["median"]);
  // The last event carries the totals of the run, with both benchmarks counted.
  EXPECT_EQ(events.back()["measured"], 2);

  const ChildResult junit = run_bench_fixture(
      {"--bench", "--experimental", "--format", "junit", "sums"}, experimental);
  // The name is split for JUnit: the module goes into classname and the rest into name, without
  // the "::" between them.
  EXPECT_NE(junit.out.find("<testcase classname=\"bench\" name=\"sums_a_vector\""),
            std::string::npos);
  // Each search text stops at the opening quote of the value, so the property has to be there
  // while its figure stays free.
  for (const std::string property : {"median", "low", "high", "bytes_per_second", "copy_share"}) {
    EXPECT_NE(junit.out.find("<property name=\"" + property + "\" value=\""), std::string::npos)
        << property;
  }
  EXPECT_NE(junit.out.find("<property name=\"counters\" value=\"unavailable\"/>"),
            std::string::npos);
}

// GoogleTest builds a new fixture object for each test, so a test here writes the files it needs
// itself and counts on none left by another.
class BenchmarkFiles : public TemporaryDirectory {};

// The log is compared whole: one selected benchmark leaves exactly one line, with the word
// "measured" where a result would stand.
TEST_F(BenchmarkFiles, TheLogFileSaysMeasured) {
  const ChildResult result = run_bench_fixture({"--bench", "sums_a", "--logfile", path("log")});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(file_contents(path("log")), "measured bench::sums_a_vector\n");
}

// Figures saved in one run are a later run's baseline: a confirmed
// slowdown beyond the threshold fails the benchmark, and nothing else does.
TEST_F(BenchmarkFiles, ASlowdownAgainstTheBaselineFailsTheBenchmark) {
  const ChildResult saved =
      run_bench_fixture({"--bench", "sums_a"}, with(quick, {{"TOV_BENCH_SAVE", path("base.json")}}));
  // The later runs read this file, so nothing after this point means anything if saving it failed.
  ASSERT_EQ(saved.exit_status, 0) << saved.out << saved.err;
  const nlohmann::json baseline = nlohmann::json::parse(file_contents(path("base.json")));
  // Only the selected benchmark is saved; those filtered out leave no entry.
  ASSERT_EQ(baseline["benchmarks"].size(), 1u) << baseline.dump();
  EXPECT_EQ(baseline["benchmarks"][0]["name"], "bench::sums_a_vector");

  // Eight times the work against a 50 % threshold: slower on any machine.
  const ChildResult slower = run_bench_fixture(
      {"--bench", "sums_a"}, with(quick, {{"TOV_BENCH_BASELINE", path("base.json")},
                                        {"TOV_BENCH_THRESHOLD", "50"},
                                        {"BENCH_FIXTURE_FACTOR", "8"}}));
  // The slowdown shows in three places: the benchmark's own line, a note that names it, and the
  // exit status, which is the same as for a failed assertion.
  EXPECT_NE(slower.out.find("test bench::sums_a_vector ... FAILED\n"), std::string::npos)
      << slower.out;
  EXPECT_NE(slower.out.find("note: slower than its baseline: bench::sums_a_vector "),
            std::string::npos)
      << slower.out;
  EXPECT_EQ(slower.exit_status, failure_status);

  // The same settings without the factor, so the work equals what was saved. The wide threshold of
  // 50 % leaves room for noise between the two runs, and the baseline is still shown.
  const ChildResult same = run_bench_fixture(
      {"--bench", "sums_a"}, with(quick, {{"TOV_BENCH_BASELINE", path("base.json")},
                                        {"TOV_BENCH_THRESHOLD", "50"}}));
  EXPECT_NE(same.out.find(", baseline "), std::string::npos) << same.out;
  EXPECT_EQ(same.exit_status, 0) << same.out;

  // Only the machine's name differs from the saved file. The eightfold work then passes, which
  // shows that figures from another machine are reported as not comparable and do not fail the
  // benchmark.
  nlohmann::json elsewhere = baseline;
  elsewhere["machine"] = "another machine";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(path("elsewhere.json")) << elsewhere.dump();
  const ChildResult other = run_bench_fixture(
      {"--bench", "sums_a"}, with(quick, {{"TOV_BENCH_BASELINE", path("elsewhere.json")},
                                        {"BENCH_FIXTURE_FACTOR", "8"}}));
  EXPECT_NE(other.out.find(", baseline not comparable"), std::string::npos) << other.out;
  EXPECT_EQ(other.exit_status, 0);
}

// Covers values that are out of range, written in a form not accepted, or empty, then baseline
// files that are missing or not JSON.
TEST_F(BenchmarkFiles, BadSettingsAreRefusedBeforeAnythingRuns) {
  std::ofstream(path("not-json")) << "this is no baseline";
  // The last two cases set a variable to an empty text, which is refused and not treated as if the
  // variable were unset.
  const struct {
    std::string variable, value, error;
  } cases[] = {
      {"TOV_BENCH_BUDGET", "0", "TOV_BENCH_BUDGET is `0`, should be a number of seconds above 0 "
                                "with at most three decimals"},
      {"TOV_BENCH_BUDGET", "1e3", "TOV_BENCH_BUDGET is `1e3`, should be a number of seconds "
                                  "above 0 with at most three decimals"},
      {"TOV_BENCH_THRESHOLD", "101", "TOV_BENCH_THRESHOLD is `101`, should be a percentage above "
                                     "0 and at most 100, with at most two decimals"},
      {"TOV_BENCH_BASELINE", "", "TOV_BENCH_BASELINE is ``, should be a file's path"},
      {"TOV_BENCH_SAVE", "", "TOV_BENCH_SAVE is ``, should be a file's path"},
  };
  for (const auto& [variable, value, error] : cases) {
    SCOPED_TRACE(variable + "=" + value);
    // The bad variable is passed alone and not through with(quick, ...), which would keep the good
    // budget of `quick` over the bad one under test.
    const ChildResult result = run_bench_fixture({"--bench", "sums"}, {{variable, value}});
    // Empty output means the refusal came before even the line that announces the run.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "error: " + error + "\n");
    EXPECT_EQ(result.exit_status, failure_status);
  }
  // The whole message can be compared here, since its reason is the system's text for error 2, a
  // file that does not exist.
  const ChildResult missing =
      run_bench_fixture({"--bench", "sums"}, {{"TOV_BENCH_BASELINE", path("missing.json")}});
  EXPECT_EQ(missing.err, "error: cannot read TOV_BENCH_BASELINE `" + path("missing.json") +
                             "`: No such file or directory (os error 2)\n");
  const ChildResult unreadable =
      run_bench_fixture({"--bench", "sums"}, {{"TOV_BENCH_BASELINE", path("not-json")}});
  // rfind() with position 0 can match only at the very start, so this tests how the message begins
  // and leaves the reason after the path open.
  EXPECT_EQ(unreadable.err.rfind("error: cannot read TOV_BENCH_BASELINE `" + path("not-json") +
                                     "`: ",
                                 0),
            0u)
      << unreadable.err;
  EXPECT_EQ(unreadable.exit_status, failure_status);
}

}  // namespace
}  // namespace tov::testing
