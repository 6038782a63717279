// Measuring on a fake clock, so that nothing here depends on the machine's
// speed: the batch calibrated against the clock, samples until the median
// is known or the budget runs out, paired comparisons and their A/A check,
// and the Bench object in both its modes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "benchmarking/baseline.hpp"
#include "benchmarking/clock.hpp"
#include "benchmarking/counters.hpp"
#include "benchmarking/measurement.hpp"
#include "benchmarking/paired_comparison.hpp"
#include "benchmarking/verdict.hpp"
#include "tov/bench.hpp"

namespace {

using namespace std::chrono_literals;
using tov::BenchVerdict;
using namespace tov::detail;

// Time moves only when read (each reading costs `reading_ns`) and when a
// body spends it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t reading_ns) : reading_ns_(reading_ns) {}
  // The clock advances before it answers, so two readings in a row differ by exactly
  // `reading_ns_`. That one number therefore plays both the clock's step and the cost of a
  // reading.
  std::int64_t now_ns() override {
    now_ += reading_ns_;
    return now_;
  }
  // Whole nanoseconds go onto the clock and the fraction is carried over. Two calls of 2.5 ns add
  // 2 and then 3, five in all; truncating each call would make the body look like one of 2 ns.
  void spend(double ns) {
    owed_ += ns;
    const auto whole = static_cast<std::int64_t>(owed_);
    now_ += whole;
    owed_ -= static_cast<double>(whole);
  }

 private:
  std::int64_t reading_ns_;
  std::int64_t now_ = 0;
  // The fraction of a nanosecond spent but not yet on the clock, below 1 between calls.
  double owed_ = 0;
};

// A body that costs `ns` on the fake clock, give or take `noise` (a share,
// uniform), scaled by `drift` per call.
struct FakeBody {
  // Held by reference: the body must spend its time on the same clock the measuring code reads,
  // and that clock must outlive it.
  FakeClock& clock;
  double ns;
  double noise = 0;
  double drift = 0;
  // A fixed seed gives the same noise on every run, so the bounds in the tests cannot fail by
  // chance.
  std::mt19937 random{46};
  // Counts over the body's whole life, not per batch, so drift goes on from one sample to the
  // next.
  std::uint64_t calls = 0;

  void operator()() {
    // The first call has scale 1, since the count is raised after use. With a drift of 1e-4, the
    // call made when `calls` is 100 costs 1.01 times `ns`.
    const double scale = 1 + drift * static_cast<double>(calls++);
    if (noise == 0) {
      clock.spend(ns * scale);
      return;
    }
    // The share is symmetric around zero, so noise spreads the times without moving their median.
    std::uniform_real_distribution<double> share(-noise, noise);
    clock.spend(ns * scale * (1 + share(random)));
  }
};

// An empty body's loop is optimised away: its batch spends nothing however
// many iterations it is given.
void run_fake(void* context, std::uint64_t iterations) {
  // The context must be the `FakeBody` that `batch_of` stored; nothing checks the type behind the
  // cast.
  FakeBody& body = *static_cast<FakeBody*>(context);
  if (body.ns == 0) {
    return;
  }
  for (; iterations != 0; --iterations) {
    body();
  }
}

// The batch keeps only the body's address, so the body must outlive it, and two batches made from
// one body share its random state and call count.
Batch batch_of(FakeBody& body) { return {&run_fake, &body}; }

TEST(BenchClock, CalibrationFindsTheStepAndTheCostOfAReading) {
  FakeClock clock(25);
  const ClockCalibration calibration = calibrate_clock(clock);
  EXPECT_DOUBLE_EQ(calibration.resolution_ns, 25);
  EXPECT_DOUBLE_EQ(calibration.cost_ns, 25);
  // A thousand times the 25 ns reading. On the next line a thousand times 0.1 or 0.2 ns would be
  // far below 1000, so that case shows the floor of 1000 ns.
  EXPECT_DOUBLE_EQ(calibration.shortest_batch_ns(), 25000);
  EXPECT_DOUBLE_EQ((ClockCalibration{0.1, 0.2}.shortest_batch_ns()), 1000);
}

TEST(BenchMeasuring, TheBatchIsFarLongerThanTheClocksStepAndCost) {
  FakeClock clock(25);
  const ClockCalibration calibration = calibrate_clock(clock);
  FakeBody body{clock, 3};
  const BatchPlan plan = plan_batch(batch_of(body), clock, calibration);
  EXPECT_GE(plan.batch_ns, 25000);
  // At 3 ns a call this asks for at least 8,300 iterations, and the next line for at most 133,333.
  // The 100 ns of slack leaves room for clock readings counted within `batch_ns`.
  EXPECT_GE(static_cast<double>(plan.iterations) * 3, 25000 - 100);
  EXPECT_LE(static_cast<double>(plan.iterations) * 3, 16 * 25000);
  // A batch's fixed cost is the clock's reading around it.
  EXPECT_DOUBLE_EQ(plan.overhead_ns, 25);
  FakeBody long_body{clock, 100000};
  // One call of 100,000 ns is already longer than the shortest batch of 25,000 ns, so there is
  // nothing to multiply.
  EXPECT_EQ(plan_batch(batch_of(long_body), clock, calibration).iterations, 1u);
}

TEST(BenchMeasuring, ASteadyBodyIsKnownWithinOnePercentAroundItsTime) {
  FakeClock clock(25);
  const ClockCalibration calibration = calibrate_clock(clock);
  // Calls take from 95,000 to 105,000 ns, evenly spread around the time the interval must hold.
  FakeBody body{clock, 100000, 0.05};
  const Measurement measured = measure(batch_of(body), clock, calibration, {});
  EXPECT_TRUE(measured.stable);
  EXPECT_LE(measured.estimate.interval.low, 100000);
  EXPECT_GE(measured.estimate.interval.high, 100000);
  // A width of 2000 ns is 1 % of 100,000 on either side.
  EXPECT_LE(measured.estimate.interval.high - measured.estimate.interval.low, 2000);
  // It stops once known: after its fewest blocks, well within the budget.
  // (25 blocks of 20 ms).
  EXPECT_LT(measured.measuring_seconds, 0.55);
  EXPECT_GE(measured.measuring_seconds, 0.45);
  // Each sample is a single call of about 0.1 ms, so half a second holds just under 5,000 of them
  // once the clock's readings are paid for.
  EXPECT_GE(measured.samples, 4500u);
  EXPECT_LE(measured.samples, 5000u);
}

TEST(BenchMeasuring, ABodyThatNeverSettlesRunsOutOfBudgetUnstableWithItsInterval) {
  FakeClock clock(25);
  const ClockCalibration calibration = calibrate_clock(clock);
  FakeBody body{clock, 100000, 0.5, 1e-4};  // drifting 1 % every 100 calls
  MeasureSettings settings;
  // About 2,650 calls fit into 300 ms, and by then drift alone has made a call some 26 % dearer,
  // so no interval of 1 % can cover the run.
  settings.budget = 300ms;
  const Measurement measured = measure(batch_of(body), clock, calibration, settings);
  EXPECT_FALSE(measured.stable);
  EXPECT_NEAR(measured.measuring_seconds, 0.3, 0.001);
  EXPECT_GT(measured.samples, 0u);
  EXPECT_LT(measured.estimate.interval.low, measured.estimate.median);
  EXPECT_GT(measured.estimate.interval.high, measured.estimate.median);
  // The same 1 % on either side as for a steady body, here exceeded: the unstable flag and the
  // reported interval have to agree.
  EXPECT_GT(measured.estimate.interval.high - measured.estimate.interval.low,
            0.02 * measured.estimate.median);
}

TEST(BenchMeasuring, AnEmptyBodyIsAtMostANanosecondAndNeverNegative) {
  // A batch of this body lasts only as long as the clock's reading, whatever that costs. No number
  // of iterations makes it longer, so planning must end without reaching the shortest batch, and
  // taking off the overhead must not leave less than zero.
  for (const std::int64_t reading : {1, 25, 700}) {
    FakeClock clock(reading);
    const ClockCalibration calibration = calibrate_clock(clock);
    FakeBody body{clock, 0};
    MeasureSettings settings;
    settings.budget = 100ms;
    const Measurement measured = measure(batch_of(body), clock, calibration, settings);
    EXPECT_GE(measured.estimate.interval.low, 0) << reading;
    EXPECT_GE(measured.estimate.median, 0) << reading;
    EXPECT_LE(measured.estimate.interval.high, 1) << reading;
  }
}

TEST(BenchMeasuring, KCopiesOfABodyMeasureKTimesOne) {
  std::vector<double> medians;
  for (const int copies : {1, 2, 4, 8}) {
    FakeClock clock(25);
    const ClockCalibration calibration = calibrate_clock(clock);
    // One copy costs 2.5 ns, so this also relies on `spend` carrying fractions between calls.
    FakeBody body{clock, 2.5 * copies};
    medians.push_back(measure(batch_of(body), clock, calibration, {}).estimate.median);
  }
  for (std::size_t index = 0; index < medians.size(); ++index) {
    // `1 << index` gives back the number of copies, for expected medians of 2.5, 5, 10 and 20 ns.
    EXPECT_NEAR(medians[index], 2.5 * (1 << index), 0.01) << index;
  }
}

// The verdict is on the second body relative to the first: `slower` means that the second takes
// longer.
struct Pair {
  double first_ns;
  double second_ns;
  double threshold;
  BenchVerdict verdict;
};

TEST(BenchComparing, RoundsOfABBAGiveTheRatioAndItsVerdict) {
  // The ratio 1.01 appears twice: it is clearly above 1.005 and so slower, but against a threshold
  // of 0.01 its interval lies across 1.01 and settles nothing.
  const std::vector<Pair> pairs{
      {100000, 102000, 0.01, BenchVerdict::slower},
      {100000, 101000, 0.005, BenchVerdict::slower},
      {100000, 98000, 0.01, BenchVerdict::faster},
      {100000, 100000, 0.01, BenchVerdict::same},
      {100000, 100500, 0.01, BenchVerdict::same},
      {100000, 101000, 0.01, BenchVerdict::inconclusive},  // right on the threshold
  };
  for (const Pair& pair : pairs) {
    FakeClock clock(25);
    const ClockCalibration calibration = calibrate_clock(clock);
    FakeBody first{clock, pair.first_ns, 0.02};
    FakeBody second{clock, pair.second_ns, 0.02};
    // With the same seed both bodies would draw the same noise in step, and it would partly cancel
    // out of the ratios.
    second.random.seed(47);
    PairedSettings settings;
    settings.threshold = pair.threshold;
    settings.budget = 250ms;
    const PairedMeasurement paired =
        measure_paired(batch_of(first), batch_of(second), clock, calibration, settings);
    EXPECT_EQ(tov::detail::verdict_of(paired.ratio.interval, pair.threshold), pair.verdict)
        << pair.second_ns << " " << paired.ratio.interval.low << " " << paired.ratio.interval.high;
    // The tolerance is below 0.005, the smallest difference between the pairs, so a ratio of 1.005
    // cannot pass for 1.
    EXPECT_NEAR(paired.ratio.median, pair.second_ns / pair.first_ns, 0.003);
    EXPECT_NEAR(paired.first.median, pair.first_ns, 0.01 * pair.first_ns);
    EXPECT_NEAR(paired.second.median, pair.second_ns, 0.01 * pair.second_ns);
    // `decided` must be false just where the interval supports no verdict, so a caller can tell a
    // settled comparison from one that ran out of budget.
    EXPECT_EQ(paired.decided, pair.verdict != BenchVerdict::inconclusive);
    EXPECT_LE(paired.measuring_seconds, 0.25);
  }
}

TEST(BenchComparing, DriftWithinARoundFallsOnBothVariants) {
  FakeClock clock(25);
  const ClockCalibration calibration = calibrate_clock(clock);
  // The machine slows by 1 % every 100 calls: a run of A then one of B
  // would call B slower by far.
  FakeBody body{clock, 100000, 0.01, 1e-4};
  PairedSettings settings;
  settings.budget = 250ms;
  // Both batches share one body and so one call count, which makes the drift run on through A and
  // B alike. In an ABBA round of single calls at 1.0000, 1.0001, 1.0002 and 1.0003, A and B each
  // add up to 2.0003.
  const PairedMeasurement paired =
      measure_paired(batch_of(body), batch_of(body), clock, calibration, settings);
  EXPECT_EQ(tov::detail::verdict_of(paired.ratio.interval, 0.01), BenchVerdict::same);
  EXPECT_NEAR(paired.ratio.median, 1, 0.002);
}

TEST(BenchObject, WithoutMeasuringRunsEachBodyOnceAsACheck) {
  tov::Bench bench;
  EXPECT_FALSE(bench.measuring());
  int runs = 0;
  int firsts = 0;
  int seconds = 0;
  // The settings for measuring must be accepted and have no effect here: each body still runs just
  // once.
  bench.bytes(64).items(4).budget(1ms).cold_caches();
  bench.run([&] { ++runs; });
  bench.compare("a", [&] { ++firsts; }, "b", [&] { ++seconds; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(firsts, 1);
  EXPECT_EQ(seconds, 1);
  EXPECT_TRUE(bench.results().empty());
}

// Counts nothing, as these machines' processors do.
class NoCounters final : public CounterSource {
 public:
  // Refusing to start is what leaves a result without counters, rather than with zeros.
  bool start() override { return false; }
  std::optional<CounterCounts> stop() override { return std::nullopt; }
};

TEST(BenchObject, MeasuringGivesAResultWithThroughputAndTheEnvironmentsBudgetWins) {
  FakeClock clock(25);
  NoCounters counters;
  tov::Bench bench("pack", {200ms, &clock, &counters});
  ASSERT_TRUE(bench.measuring());
  // A body that never settles uses up its whole budget, so the seconds measured show which of the
  // two budgets, 200 ms or 5 s, was in force.
  FakeBody body{clock, 100000, 0.5, 1e-4};
  bench.items(10).budget(5s);
  bench.run([&body] { body(); });
  ASSERT_EQ(bench.results().size(), 1u);
  const tov::BenchResult& result = bench.results()[0];
  EXPECT_EQ(result.name, "pack");
  EXPECT_FALSE(result.stable);
  EXPECT_NEAR(result.measuring_seconds, 0.2, 0.001);
  EXPECT_EQ(result.iterations, result.samples * result.iterations_per_sample);
  EXPECT_FALSE(result.counters.has_value());
  EXPECT_FALSE(result.comparison.has_value());
  ASSERT_TRUE(result.throughput.has_value());
  // Items are per call: at a median of 100,000 ns, 10 items make 100,000 a second. No bytes were
  // declared, so the byte rate stays 0 and there is no copy share.
  EXPECT_DOUBLE_EQ(result.throughput->items_per_second, 10 / (result.median_ns * 1e-9));
  EXPECT_EQ(result.throughput->bytes_per_second, 0);
  EXPECT_FALSE(result.throughput->copy_share.has_value());
}

TEST(BenchObject, AComparisonReportsBothVariantsTheRatioAndTheSelfBias) {
  FakeClock clock(25);
  NoCounters counters;
  // Without a budget from the environment, the one set on the bench below applies.
  tov::Bench bench("paths", {std::nullopt, &clock, &counters});
  FakeBody plain{clock, 100000, 0.02};
  FakeBody fast{clock, 90000, 0.02};
  bench.budget(250ms);
  bench.compare("plain", [&plain] { plain(); }, "fast", [&fast] { fast(); });
  ASSERT_EQ(bench.results().size(), 1u);
  const tov::BenchResult& result = bench.results()[0];
  ASSERT_TRUE(result.comparison.has_value());
  const tov::BenchComparison& comparison = *result.comparison;
  EXPECT_EQ(comparison.first.name, "plain");
  EXPECT_EQ(comparison.second.name, "fast");
  EXPECT_EQ(comparison.verdict, BenchVerdict::faster);
  EXPECT_EQ(result.verdict, BenchVerdict::faster);
  EXPECT_NEAR(comparison.ratio, 0.9, 0.006);
  // The self-bias is a distance from a ratio of 1, so a perfect A/A comparison gives 0.
  EXPECT_NEAR(comparison.self_bias, 0, 0.003);
  EXPECT_EQ(comparison.threshold, 0.01);
  EXPECT_TRUE(result.stable);
  // A comparison's own headline median is that of its first variant.
  EXPECT_EQ(result.median_ns, comparison.first.median_ns);
  // The A/A comparison is overhead, a quarter of the budget at most.
  EXPECT_GE(result.overhead_seconds, 0.05);
  EXPECT_LT(result.overhead_seconds, 0.07);
}

// A result that looks slower than its baseline is measured again, and the
// second measurement's figures stand: a burst of load that has passed by
// then fails nothing, a lasting slowdown still looks slower.
TEST(BenchObject, ASlowdownAgainstTheBaselineIsMeasuredAgainAndOnlyALastingOneStands) {
  // The key has to be this build's own, or the baseline would not be comparable and nothing would
  // be measured again.
  const Baseline baseline{this_build_key(), {{"pack", 100000, {99000, 101000}}}};
  const struct {
    const char* what;
    double slow_until_s;
    double median_ns;
    double measuring_s;
  } cases[] = {{"no slowdown", 0, 100000, 0.2},
               {"a burst through the first measurement", 0.25, 100000, 0.4},
               {"a lasting slowdown", 1e9, 200000, 0.4}};
  // Each measurement uses its full 200 ms, so 0.4 s means that a second one ran. The burst ends at
  // 0.25 s on the clock, shortly after the second begins, so most of that one's samples are fast
  // and its median is back at 100,000 ns.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    FakeClock clock(25);
    NoCounters counters;
    tov::Bench bench("pack", {200ms, &clock, &counters, &baseline, 0.05});
    FakeBody body{clock, 100000, 0.001};
    bench.run([&] {
      // Asking for the time moves the clock by 25 ns a call, which is far within the 1 % allowed
      // below.
      body.ns = static_cast<double>(clock.now_ns()) * 1e-9 < each.slow_until_s ? 200000 : 100000;
      body();
    });
    ASSERT_EQ(bench.results().size(), 1u);
    const tov::BenchResult& result = bench.results()[0];
    EXPECT_NEAR(result.median_ns, each.median_ns, each.median_ns * 0.01);
    EXPECT_NEAR(result.measuring_seconds, each.measuring_s, 0.01);
  }
}

}  // namespace
