// The measuring core's statistics on known samples: the median's interval
// from order statistics and from blocks, the four-way verdict and the A/A
// rule, baselines and their keys, counters, and the last-level cache size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "benchmarking/baseline.hpp"
#include "benchmarking/cache_size.hpp"
#include "benchmarking/counters.hpp"
#include "benchmarking/median_estimate.hpp"
#include "benchmarking/order_statistics.hpp"
#include "benchmarking/verdict.hpp"

namespace {

using tov::BenchInterval;
using tov::BenchVerdict;
using namespace tov::detail;

// The values are 1 to `count` in order, so each value is its own rank and an interval's ends can
// be read as ranks.
std::vector<double> counting(std::size_t count) {
  std::vector<double> values;
  for (std::size_t value = 1; value <= count; ++value) {
    values.push_back(static_cast<double>(value));
  }
  return values;
}

TEST(BenchStatistics, TheMedianIntervalTakesTheBinomialRanks) {
  struct Case {
    std::size_t count;
    BenchInterval interval;
  };
  // P(X <= 39) = 1.76 % and P(X <= 40) = 2.84 % for X ~ B(100, 1/2); for
  // 10 samples P(X <= 1) = 1.07 %; below 6 even P(X = 0) is above 2.5 %;
  // 10,000 samples take the normal ranks 4902 and 5099.
  const std::vector<Case> cases{{1, {1, 1}},     {5, {1, 5}},       {6, {1, 6}},
                                {10, {2, 9}},    {100, {40, 61}},   {10000, {4902, 5099}}};
  for (const Case& each : cases) {
    // For 100 samples the lower tail may take in 39 values, so the interval starts at rank 40 and
    // ends at its mirror, 101 - 40 = 61. For 6 samples P(X = 0) is 1/64, or 1.56 %, and the
    // extremes do; for 5 it is 1/32, or 3.1 %, and the whole range is the best there is.
    EXPECT_EQ(median_interval_95(counting(each.count)), each.interval) << each.count;
  }
  // No samples give a default interval and a median of 0 rather than an error. The inputs are out
  // of order on purpose, and an even count averages its middle two: (2 + 3) / 2.
  EXPECT_EQ(median_interval_95({}), BenchInterval{});
  EXPECT_EQ(median_of({3, 1, 2}), 2);
  EXPECT_EQ(median_of({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(median_of({}), 0);
}

TEST(BenchStatistics, TheExactAndNormalRanksMeetWhereOneGivesWayToTheOther) {
  // Either side of the change the interval's width in ranks grows like the
  // square root of the count, with no jump.
  const BenchInterval exact = median_interval_95(counting(4000));
  const BenchInterval normal = median_interval_95(counting(4001));
  EXPECT_NEAR(normal.low, exact.low, 1);
  // One more sample moves the mirrored upper rank up by one while the lower stays: 4001 - k
  // becomes 4002 - k.
  EXPECT_NEAR(normal.high, exact.high + 1, 1);
}

// Samples of a skewed distribution whose median is known: exponential
// times, median ln 2 scaled, as a body's times have a long tail.
std::vector<double> exponential_samples(std::mt19937& random, std::size_t count) {
  std::exponential_distribution<double> times(1.0);
  std::vector<double> samples;
  for (std::size_t index = 0; index < count; ++index) {
    // The shift by 100 makes the spread small beside the median, about 1 % of it, as in a real
    // timing; the true median becomes 100 + ln 2, about 100.69.
    samples.push_back(100 + times(random));
  }
  return samples;
}

TEST(BenchStatistics, TheMedianIntervalHoldsTheTrueMedianNineteenTimesInTwenty) {
  // One generator runs through all the trials, so each gets fresh samples, while the fixed seed
  // keeps the count of hits the same on every run.
  std::mt19937 random(46);
  const double true_median = 100 + std::log(2.0);
  int held = 0;
  constexpr int trials = 2000;
  for (int trial = 0; trial < trials; ++trial) {
    const MedianEstimate estimate =
        estimate_median(exponential_samples(random, 200), 20, Drift::cancelled);
    // The conditional takes in the whole `&&` expression, so this adds 1 when the true median lies
    // within the interval, ends included.
    held += estimate.interval.low <= true_median && true_median <= estimate.interval.high ? 1 : 0;
  }
  // At least 95 % by construction; the ranks' discreteness adds a little.
  EXPECT_GE(held, trials * 94 / 100);
  EXPECT_LE(held, trials * 99 / 100);
}

TEST(BenchStatistics, BlocksThatDriftApartWidenTheIntervalOverTheirRange) {
  // Two halves of a run 10 % apart, each tight: independent samples would
  // claim a narrow interval around one of them.
  std::vector<double> samples;
  for (int index = 0; index < 1000; ++index) {
    // The remainder adds at most 0.06, so each half is tight and nearly all the spread comes from
    // the jump of 10 between them.
    samples.push_back((index < 500 ? 100.0 : 110.0) + 0.01 * (index % 7));
  }
  const MedianEstimate drifting = estimate_median(samples, 50, Drift::within_block_range);
  // The interval must reach into both halves, which makes it at least 9 wide, so it cannot pass as
  // known within 1 %.
  EXPECT_LE(drifting.interval.low, 100.5);
  EXPECT_GE(drifting.interval.high, 109.5);
  EXPECT_FALSE(within_share(drifting, 0.01));
  // Ratios in paired rounds carry no drift of their own: only the t
  // interval of the blocks widens them, by far less than their range.
  const MedianEstimate cancelled = estimate_median(samples, 50, Drift::cancelled);
  EXPECT_GT(cancelled.interval.low, drifting.interval.low);
  EXPECT_LT(cancelled.interval.high, drifting.interval.high);
  // However the interval was widened, the median reported with it must lie inside.
  EXPECT_LE(cancelled.interval.low, cancelled.median);
  EXPECT_GE(cancelled.interval.high, cancelled.median);
}

TEST(BenchStatistics, SteadySamplesAreKnownWithinOnePercent) {
  std::mt19937 random(7);
  const MedianEstimate estimate =
      estimate_median(exponential_samples(random, 2000), 100, Drift::within_block_range);
  // One percent is about 1.0 here. The median of 2000 such samples strays by only about 0.02, so
  // both this and the 0.2 below leave ample room.
  EXPECT_TRUE(within_share(estimate, 0.01));
  EXPECT_NEAR(estimate.median, 100 + std::log(2.0), 0.2);
}

TEST(BenchStatistics, StudentsTFallsToTheNormalQuantile) {
  // Up to 30 degrees of freedom the textbook figures to three decimals are expected exactly;
  // beyond that a tolerance is allowed, on the way down to the normal 1.95996.
  EXPECT_DOUBLE_EQ(student_t_975(1), 12.706);
  EXPECT_DOUBLE_EQ(student_t_975(30), 2.042);
  EXPECT_NEAR(student_t_975(31), 2.040, 0.001);
  EXPECT_NEAR(student_t_975(1000000), 1.95996, 0.0001);
}

TEST(BenchVerdicts, TheWholeIntervalDecides) {
  struct Case {
    BenchInterval ratio;
    double threshold;
    BenchVerdict verdict;
  };
  // At a threshold of 0.01 the band runs from 0.99 to 1.01. An interval wholly inside is the same,
  // one wholly beyond an end is faster or slower, and one that reaches across an end is
  // inconclusive. The last two cases share an interval: 1.006 to 1.008 is beyond 1.005 but within
  // 1.01.
  const std::vector<Case> cases{
      {{1.021, 1.03}, 0.01, BenchVerdict::slower},
      {{1.01, 1.03}, 0.01, BenchVerdict::inconclusive},  // touches the threshold
      {{0.995, 1.005}, 0.01, BenchVerdict::same},
      {{0.99, 1.01}, 0.01, BenchVerdict::same},           // within, ends included
      {{0.97, 0.98}, 0.01, BenchVerdict::faster},
      {{0.97, 0.995}, 0.01, BenchVerdict::inconclusive},
      {{0.98, 1.02}, 0.01, BenchVerdict::inconclusive},   // wider than the band
      {{1.006, 1.008}, 0.005, BenchVerdict::slower},
      {{1.006, 1.008}, 0.01, BenchVerdict::same},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(verdict_of(each.ratio, each.threshold), each.verdict)
        << each.ratio.low << " " << each.ratio.high << " at " << each.threshold;
  }
}

TEST(BenchVerdicts, ABiasedSelfComparisonLeavesOnlyInconclusive) {
  // The bias counts by its size, not its sign, and only when it exceeds the threshold: -0.01
  // against 0.01 leaves the verdict as it was. An inconclusive verdict is never made firmer.
  for (const BenchVerdict verdict : {BenchVerdict::same, BenchVerdict::faster,
                                     BenchVerdict::slower, BenchVerdict::inconclusive}) {
    EXPECT_EQ(with_self_bias(verdict, 0.011, 0.01), BenchVerdict::inconclusive);
    EXPECT_EQ(with_self_bias(verdict, -0.011, 0.01), BenchVerdict::inconclusive);
    EXPECT_EQ(with_self_bias(verdict, 0.009, 0.01), verdict);
    EXPECT_EQ(with_self_bias(verdict, -0.01, 0.01), verdict);
  }
}

// The entry is always named "pack", so two baselines made here match by name and differ only in
// what a test passes in.
Baseline baseline_of(BaselineKey key, double median, BenchInterval interval) {
  return {std::move(key), {{"pack", median, interval}}};
}

TEST(BenchBaselines, AreReadBackAsWritten) {
  tov::BenchResult run{"pack", 100, {99, 101}};
  tov::BenchResult compared{"paths"};
  // A result with a comparison is saved as one entry for each variant, named after both, and has
  // no entry of its own. With the plain run that makes three.
  compared.comparison = tov::BenchComparison{{"plain", 10, {9, 11}}, {"fast", 5, {4.5, 5.5}}};
  // The quotes in the machine's name must be escaped in the text and come back unchanged.
  const Baseline saved{{"machine \"a\"", "g++ 12", "optimised"},
                       baseline_entries({run, compared})};
  ASSERT_EQ(saved.entries.size(), 3u);
  EXPECT_EQ(saved.entries[1].name, "paths/plain");
  EXPECT_EQ(saved.entries[2].name, "paths/fast");
  const auto read = read_baseline(baseline_text(saved));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->key, saved.key);
  ASSERT_EQ(read->entries.size(), 3u);
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(read->entries[index].name, saved.entries[index].name);
    // Compared without tolerance: these values are all exact in binary, so the text must bring
    // back the very same numbers.
    EXPECT_EQ(read->entries[index].median_ns, saved.entries[index].median_ns);
    EXPECT_EQ(read->entries[index].interval_ns, saved.entries[index].interval_ns);
  }
}

TEST(BenchBaselines, TextThatIsNoBaselineIsRefusedSayingWhy) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The checks go from the outside in: first whether it is JSON at all, then the format, then the
  // entries. The last two have a valid header, so only the absent list and the name that is a
  // number can be what is refused.
  const std::vector<Case> cases{
      {"{", "not JSON"},
      {"[]", "not a baseline of format 1"},
      {R"({"format":2})", "not a baseline of format 1"},
      {R"({"format":1,"machine":"m","compiler":"c","build":"b"})",
       "a baseline entry is missing or wrong"},
      {R"({"format":1,"machine":"m","compiler":"c","build":"b","benchmarks":[{"name":1}]})",
       "a baseline entry is missing or wrong"},
  };
  for (const Case& each : cases) {
    const auto read = read_baseline(each.text);
    ASSERT_FALSE(read.has_value()) << each.text;
    // `rfind` from position 0 asks whether the message starts with the text, so a message may go
    // on to say more.
    EXPECT_EQ(read.error().rfind(each.error, 0), 0u) << read.error();
  }
}

TEST(BenchBaselines, ALaterRunGetsTheVerdictOfBothIntervals) {
  const BaselineKey key{"m", "c", "b"};
  const Baseline saved = baseline_of(key, 100, {99, 101});
  struct Case {
    double median;
    BenchInterval interval;
    BenchVerdict verdict;
    bool failed;
  };
  // The ratio's interval takes the extremes of both runs. For the median of 103 it is 102 / 101 to
  // 103.5 / 99, or 1.010 to 1.045, inside 5 %. For 90 the upper end is 91 / 99, or 0.919, below
  // 0.95 and so faster. Only a slower verdict fails: an inconclusive one does not.
  const std::vector<Case> cases{
      {100, {99.5, 100.5}, BenchVerdict::same, false},
      {103, {102, 103.5}, BenchVerdict::same, false},        // within 5 %
      {108, {107, 109}, BenchVerdict::slower, true},         // 107 / 101 > 1.05
      {106, {105, 107}, BenchVerdict::inconclusive, false},  // 105 / 101 < 1.05
      {90, {89, 91}, BenchVerdict::faster, false},
  };
  for (const Case& each : cases) {
    const auto checks = check_against_baseline(saved, baseline_of(key, each.median, each.interval));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].standing, BaselineStanding::compared);
    EXPECT_EQ(checks[0].verdict, each.verdict) << each.median;
    EXPECT_EQ(checks[0].failed, each.failed) << each.median;
    EXPECT_DOUBLE_EQ(checks[0].ratio, each.median / 100);
    EXPECT_DOUBLE_EQ(checks[0].ratio_interval.low, each.interval.low / 101);
    EXPECT_DOUBLE_EQ(checks[0].ratio_interval.high, each.interval.high / 99);
  }
  // The same figures that failed above give 1.059 to 1.101, which lies within a threshold of 0.2.
  const auto tighter = check_against_baseline(saved, baseline_of(key, 108, {107, 109}), 0.2);
  EXPECT_EQ(tighter[0].verdict, BenchVerdict::same);
  EXPECT_FALSE(tighter[0].failed);
}

TEST(BenchBaselines, AnotherMachineCompilerOrBuildIsNotComparable) {
  const Baseline saved = baseline_of({"m", "c", "b"}, 100, {99, 101});
  // Each key differs from the saved one in a single part, so each part is shown to count by
  // itself. The run takes twice as long and would fail if it were compared at all.
  for (const BaselineKey& other :
       {BaselineKey{"n", "c", "b"}, BaselineKey{"m", "d", "b"}, BaselineKey{"m", "c", "e"}}) {
    const auto checks = check_against_baseline(saved, baseline_of(other, 200, {199, 201}));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].standing, BaselineStanding::not_comparable);
    EXPECT_FALSE(checks[0].failed);
  }
  // The key matches here but the name does not, which is a standing of its own and no failure
  // either.
  const Baseline renamed{{"m", "c", "b"}, {{"other", 200, {199, 201}}}};
  const auto checks = check_against_baseline(saved, renamed);
  EXPECT_EQ(checks[0].standing, BaselineStanding::not_in_baseline);
  EXPECT_FALSE(checks[0].failed);
}

TEST(BenchBaselines, ThisBuildsKeyNamesItsCompilerAndBuild) {
  const BaselineKey key = this_build_key();
  EXPECT_FALSE(key.machine.empty());
  // The name must open the text; what follows it, such as a version, is left free.
  EXPECT_TRUE(key.compiler.rfind("g++ ", 0) == 0 || key.compiler.rfind("clang++ ", 0) == 0)
      << key.compiler;
  EXPECT_NE(key.build.find("optimised"), std::string::npos) << key.build;
}

// A stand-in for the processor's counters: whatever counts it is given.
class StandInCounters final : public CounterSource {
 public:
  // Starting and counting are set apart, so a test can offer counts from a source that refused to
  // start.
  StandInCounters(bool starts, std::optional<CounterCounts> counts)
      : starts_(starts), counts_(counts) {}
  bool start() override { return starts_; }
  std::optional<CounterCounts> stop() override { return counts_; }

 private:
  bool starts_;
  std::optional<CounterCounts> counts_;
};

// Adds the iterations it was asked for instead of looping, so the total shows how much work was
// requested.
void count_calls(void* context, std::uint64_t iterations) {
  *static_cast<std::uint64_t*>(context) += iterations;
}

TEST(BenchCounters, AreGivenPerIterationOrAsUnavailableNeverAsZero) {
  std::uint64_t calls = 0;
  const tov::detail::Batch batch{&count_calls, &calls};
  StandInCounters counting_source(true, CounterCounts{5000, 2000});
  const auto counted = count_per_iteration(batch, 100, counting_source);
  ASSERT_TRUE(counted.has_value());
  EXPECT_EQ(calls, 500u);  // five batches of 100
  // The counts cover all five batches: 5000 instructions over 500 calls are 10 each, and 2000
  // cycles are 4.
  EXPECT_DOUBLE_EQ(counted->instructions, 10);
  EXPECT_DOUBLE_EQ(counted->cycles, 4);

  // Counts are there to be read, but the source never started, so they must not be used.
  StandInCounters unopened(false, CounterCounts{5000, 2000});
  EXPECT_FALSE(count_per_iteration(batch, 100, unopened).has_value());
  StandInCounters unread(true, std::nullopt);
  EXPECT_FALSE(count_per_iteration(batch, 100, unread).has_value());
  StandInCounters counting_nothing(true, CounterCounts{0, 0});
  EXPECT_FALSE(count_per_iteration(batch, 100, counting_nothing).has_value());
  // One count of zero is enough to make the pair unavailable, even though the instructions look
  // sound.
  StandInCounters no_cycles(true, CounterCounts{5000, 0});
  EXPECT_FALSE(count_per_iteration(batch, 100, no_cycles).has_value());
}

TEST(BenchCacheSize, IsTheHighestLevelsFromSysfsOrTheFallback) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "bench_cache_size";
  // Leftovers of an earlier run are removed, because the first check needs the folder to be
  // absent.
  std::filesystem::remove_all(folder);
  const auto describe = [&](const char* index, const char* level, const char* size) {
    std::filesystem::create_directories(folder / index);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the size is looked up.
    std::ofstream(folder / index / "level") << level << "\n";
    std::ofstream(folder / index / "size") << size << "\n";
  };
  // With no folder the fallback comes back; 77 is no size the files below could give.
  EXPECT_EQ(last_level_cache_bytes(folder.string(), 77), 77u);
  describe("index0", "1", "48K");
  describe("index2", "2", "1024K");
  // Level 2 wins over level 1, and K counts 1024 bytes: 1024K is 1,048,576.
  EXPECT_EQ(last_level_cache_bytes(folder.string(), 77), 1024u << 10);
  describe("index3", "3", "32M");
  // A folder without a level or a size must be passed over without disturbing the answer.
  std::filesystem::create_directories(folder / "uevent_like");
  EXPECT_EQ(last_level_cache_bytes(folder.string(), 77), 32u << 20);
  // Its level is the highest, so this shows that a size must be readable before its level counts;
  // level 3 still gives 32 MiB.
  describe("index4", "4", "lots");  // unreadable sizes are passed over
  EXPECT_EQ(last_level_cache_bytes(folder.string(), 77), 32u << 20);
  std::filesystem::remove_all(folder);
}

}  // namespace
