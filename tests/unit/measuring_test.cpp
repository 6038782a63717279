// How the runner measures benchmarks: each alone, and its figures handed
// whole across the report channel of a child process.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "benchmarking/bench_support.hpp"
#include "benchmarking/measured_text.hpp"
#include "runner/running/measured_alone.hpp"
#include "runner/verdict/record_wire.hpp"
#include "tov/bench_registration.hpp"

namespace tov {

// A program has the measuring core when it has a benchmark, whose entry
// names this; named where no compiler may drop it.
extern Bench& (*const measuring_core_of_this_program)();
// A const at namespace scope has internal linkage unless an earlier declaration says extern. The
// declaration above therefore gives this pointer a symbol of its own, and with it a lasting
// reference to current_bench.
Bench& (*const measuring_core_of_this_program)() = &detail::current_bench;

namespace {

// Takes any check it is asked about; counts the starts it is handed.
class TakesAll final : public CheckStrategy {
 public:
  // Only a reference is kept, so the vector must outlive the strategy; the test declares it first.
  explicit TakesAll(std::vector<std::size_t>& started) : started_(started) {}

  // The answer from takes below ignores how many are running, so a refusal seen through
  // MeasuredAlone is the wrapper's own and not this strategy's.
  std::size_t at_once() const override { return 4; }
  bool takes(const SelectedCheck&, std::size_t) override { return true; }
  void start(const SelectedCheck&, std::size_t index, CheckProgress&) override {
    started_.push_back(index);
  }
  void wait(std::optional<Clock::time_point>, CheckProgress&) override {}
  std::optional<std::chrono::nanoseconds> time_limit() const override { return std::nullopt; }
  void end(std::size_t) override {}
  void close() override {}

 private:
  std::vector<std::size_t>& started_;
};

// The second argument of takes is the number of checks already running. The measured and ignored
// selections name the same benchmark and differ in one flag, so their different answers come from
// that flag.
TEST(MeasuredAlone, AMeasuredBenchmarkStartsAloneAndNothingStartsBesideIt) {
  const CheckDescriptor check{.name = "m::check"};
  const CheckDescriptor benchmark{.name = "m::bench",
                                  .entry = {CheckEntry::Kind::Benchmark, nullptr}};
  const SelectedCheck plain{&check};
  const SelectedCheck measured{&benchmark, false, true};
  const SelectedCheck ignored{&benchmark, true, true};
  std::vector<std::size_t> started;
  MeasuredAlone strategy(std::make_unique<TakesAll>(started));

  EXPECT_TRUE(strategy.takes(plain, 3));      // checks beside checks, as the others take them
  EXPECT_FALSE(strategy.takes(measured, 1));  // not while another runs
  EXPECT_TRUE(strategy.takes(ignored, 2));    // passing through is not measuring
  ASSERT_TRUE(strategy.takes(measured, 0));
  std::vector<SelectedCheck> selected{measured};
  struct NoEvents final : EventSink {
    void report(const CheckStarted&) override {}
    void report(const CheckFinished&) override {}
    void report(const CheckRunningLong&) override {}
  } events;
  RunTally tally(1);
  CheckProgress progress(selected, false, events, tally);
  strategy.start(measured, 0, progress);
  // The wrapper handed the start on to the strategy it holds, with the index unchanged.
  EXPECT_EQ(started, std::vector<std::size_t>{0});
  EXPECT_FALSE(strategy.takes(plain, 1));     // nothing beside it
  EXPECT_FALSE(strategy.takes(ignored, 1));
  EXPECT_TRUE(strategy.takes(plain, 0));      // once it has ended
  // This same question was refused above. No call to end came between; the question asked with
  // nothing running is what lets others start together again.
  EXPECT_TRUE(strategy.takes(plain, 1));      // and from then on as before
}

// The figures are written, read back and written again, and the two texts must be equal. The same
// figures then travel inside a CheckRecord, and their text must still match the first.
TEST(MeasuredFigures, CrossAChildsReportChannelWhole) {
  BenchResult compared;
  compared.name = "m::bench";
  compared.median_ns = 925.4444444;
  compared.interval_ns = {920.125, 931.5};
  compared.iterations = 14848;
  compared.iterations_per_sample = 16;
  compared.samples = 928;
  compared.stable = true;
  compared.measuring_seconds = 0.25;
  compared.overhead_seconds = 0.0125;
  compared.comparison = BenchComparison{{"once", 463.5, {462, 465}},
                                        {"twice", 925.25, {920, 930}},
                                        1.99625,
                                        {1.98, 2.01},
                                        0.01,
                                        BenchVerdict::slower,
                                        -0.00002,
                                        464};
  compared.verdict = BenchVerdict::slower;
  // Between the two results, the comparison, the throughput and the counters are each set once and
  // left unset once, so both states cross the channel.
  BenchResult copied;
  copied.name = "m::bench";
  copied.throughput = BenchThroughput{1.8e10, 0, 1.2e11, 0.15, true};
  copied.counters = BenchCounters{1234.5, 987.25};
  const detail::Measured measured{
      {compared, copied},
      {{"m::bench", detail::BaselineStanding::compared, 1.5, {1.25, 1.75}, BenchVerdict::slower,
        true}}};
  const std::string text = detail::measured_text(measured);
  const auto read = detail::read_measured(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(detail::measured_text(*read), text);
  // Equal texts would not show a value left out of both, so a few nested values are read directly.
  EXPECT_EQ(read->results[0].comparison->second.name, "twice");
  EXPECT_EQ(read->results[1].throughput->copy_share, 0.15);
  EXPECT_TRUE(read->against_baseline[0].failed);
  // Besides text that is empty or cut in half, these include well-formed JSON of the wrong shape:
  // an object without the lists, an array, and a result whose name is a number.
  const std::vector<std::string> not_figures_at_all{
      "", "{}", "[1]", text.substr(0, text.size() / 2),
      R"({"results":[{"name":1}],"against_baseline":[]})"};
  for (const std::string& not_figures : not_figures_at_all) {
    EXPECT_FALSE(detail::read_measured(not_figures)) << not_figures;
  }

  ASSERT_NE(detail::bench_support(), nullptr);
  CheckRecord record;
  record.measured = measured;
  const auto wired = read_record(wire_record(record));
  ASSERT_TRUE(wired && wired->measured);
  EXPECT_EQ(detail::measured_text(*wired->measured), text);
  // A record without figures must come back without them, not with an empty set.
  const auto plain = read_record(wire_record(CheckRecord{}));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->measured);
}

}  // namespace
}  // namespace tov
