/*
 * Turns a benchmark's name, batches and BenchRequest into a BenchResult. Each measurement builds
 * its own Instruments, which picks and calibrates the clock; the timed measurement comes next,
 * then the hardware counters and the throughput, and last the overhead, which is what remains of
 * the elapsed time. confirmed() wraps both kinds of measurement and may run one a second time when
 * a baseline is given. Bench gathers the caller's settings in own_, and request() lays the options
 * of the surrounding run over them.
 */
#include "tov/bench.hpp"

#include "benchmarking/baseline.hpp"
#include "benchmarking/clock.hpp"
#include "benchmarking/copy_reference.hpp"
#include "benchmarking/counters.hpp"
#include "benchmarking/measurement.hpp"
#include "benchmarking/paired_comparison.hpp"
#include "benchmarking/verdict.hpp"

#include <algorithm>
#include <utility>

namespace tov {

namespace detail {

namespace {

// The A/A comparison is a check on the comparison, counted as overhead:
// a quarter of the budget at most, and never more than this.
constexpr auto longest_self_comparison = std::chrono::milliseconds(50);

// The machine's clock and counters unless the request names stand-ins.
class Instruments {
 public:
  // The start time is read before calibration, so the time spent calibrating ends up in the
  // overhead.
  explicit Instruments(const BenchRequest& request)
      : clock_(request.clock != nullptr ? request.clock : &steady_),
        counters_(request.counters),
        start_(clock_->now_ns()),
        calibration_(calibrate_clock(*clock_)) {}

  Clock& clock() { return *clock_; }
  const ClockCalibration& calibration() const { return calibration_; }
  // Opens the processor's counters on first use and keeps the pointer, so later calls return the
  // same source. A source named by the request is used as it is, and perf_ then stays empty.
  CounterSource& counters() {
    if (counters_ == nullptr) {
      counters_ = &perf_.emplace();
    }
    return *counters_;
  }
  double seconds_so_far() { return static_cast<double>(clock_->now_ns() - start_) * 1e-9; }

 private:
  // Members are initialised in this order: steady_ has to exist before clock_ may point at it, and
  // clock_ has to be set before start_ and calibration_ read it. Since perf_ cannot be copied,
  // neither can Instruments, so its pointers never refer to another object's members.
  SteadyClock steady_;
  Clock* clock_;
  CounterSource* counters_;
  std::optional<PerfCounterSource> perf_;
  std::int64_t start_;
  ClockCalibration calibration_;
};

BenchVariant variant_of(std::string name, const MedianEstimate& estimate) {
  return {std::move(name), estimate.median, estimate.interval};
}

// Throughput from what one iteration handles, beside the copy of as many
// bytes in the same process.
std::optional<BenchThroughput> throughput_of(const BenchRequest& request, double median_ns,
                                             Instruments& instruments) {
  // A benchmark that declared neither bytes nor items has no throughput at all, rather than one of
  // zero.
  if (request.bytes == 0 && request.items == 0) {
    return std::nullopt;
  }
  BenchThroughput throughput;
  throughput.cold_caches = request.cold_caches;
  const double seconds = median_ns * 1e-9;
  // A median of zero leaves the rates as constructed instead of dividing by zero. For example,
  // 1000 bytes at a median of 500 ns are 1000 / 5e-7 = 2e9 bytes per second.
  if (seconds > 0) {
    throughput.bytes_per_second = static_cast<double>(request.bytes) / seconds;
    throughput.items_per_second = static_cast<double>(request.items) / seconds;
  }
  // The copy is measured here and now, which takes time of its own, so it is skipped when there
  // are just items to report.
  if (request.bytes != 0) {
    const double copy = copy_bytes_per_second(request.bytes, request.cold_caches,
                                              instruments.clock(), instruments.calibration());
    if (copy > 0) {
      throughput.copy_bytes_per_second = copy;
      if (seconds > 0) {
        // The share of plain copying speed that the benchmark reaches: 5e9 bytes per second beside
        // a copy at 2e10 gives 0.25.
        throughput.copy_share = throughput.bytes_per_second / copy;
      }
    }
  }
  return throughput;
}

// A result that looks slower than its baseline beyond the threshold is
// measured once more, and the second measurement's figures stand: a burst
// of load elsewhere on the machine seldom lasts through both, a slowdown of
// the code does. Both count as measuring.
template <class Measure>
BenchResult confirmed(const BenchRequest& request, Measure measure) {
  BenchResult result = measure();
  if (request.baseline == nullptr) return result;
  const std::vector<BaselineCheck> checks =
      check_against_results(*request.baseline, {result}, request.slower_than_baseline);
  // An empty list of checks passes too, since none_of is true for it; one failed check is enough
  // to measure again.
  if (std::none_of(checks.begin(), checks.end(),
                   [](const BaselineCheck& check) { return check.failed; })) {
    return result;
  }
  BenchResult again = measure();
  // The first run's times are added so that the totals cover both runs: 1.0 s and then 1.1 s of
  // measuring are reported as 2.1 s. The other figures come from the second run alone, even if it
  // fails as well.
  again.measuring_seconds += result.measuring_seconds;
  again.overhead_seconds += result.overhead_seconds;
  return again;
}

BenchResult measure_run_once(const std::string& name, Batch batch, const BenchRequest& request) {
  Instruments instruments(request);
  // Lives outside the branch because the hook below refers to it, and it has to last until
  // measure() returns. It is filled just for cold caches, so a warm run does not allocate the
  // sweep's large buffer.
  std::optional<CacheSweep> sweep;
  MeasureSettings settings;
  settings.budget = request.budget;
  if (request.cold_caches) {
    settings.before_batch = [&sweep] { (*sweep)(); };
    sweep.emplace();
  }
  const Measurement measured =
      measure(batch, instruments.clock(), instruments.calibration(), settings);
  BenchResult result;
  result.name = name;
  result.median_ns = measured.estimate.median;
  result.interval_ns = measured.estimate.interval;
  result.iterations_per_sample = measured.plan.iterations;
  result.samples = measured.samples;
  // Counts the iterations behind the samples: 200 samples of 50 iterations are 10000. The batches
  // run afterwards for the counters are not included.
  result.iterations = measured.samples * measured.plan.iterations;
  result.stable = measured.stable;
  result.measuring_seconds = measured.measuring_seconds;
  // Counted in separate batches after the timing, so that starting and reading the counters does
  // not disturb the measured times.
  result.counters = count_per_iteration(batch, measured.plan.iterations, instruments.counters());
  result.throughput = throughput_of(request, result.median_ns, instruments);
  // Has to come last: it takes everything since the instruments were made, including calibration,
  // counters and the copy, and subtracts the measuring. With 1.3 s elapsed and 1.0 s measured, 0.3
  // s is overhead. The clamp keeps a rounding difference from showing as negative time.
  result.overhead_seconds = std::max(instruments.seconds_so_far() - result.measuring_seconds, 0.0);
  return result;
}

BenchResult measure_comparison_once(const std::string& name, const std::string& first,
                                    Batch first_batch, const std::string& second,
                                    Batch second_batch, double threshold,
                                    const BenchRequest& request) {
  Instruments instruments(request);
  PairedSettings self_settings;
  // A budget of 100 ms gives the self comparison 25 ms; one of 1 s would give 250 ms and is cut to
  // 50 ms.
  self_settings.budget = std::min<std::chrono::nanoseconds>(request.budget / 4,
                                                            longest_self_comparison);
  // The self comparison is run for its ratio, not for a verdict, so it does not stop early on one.
  self_settings.stop_at_verdict = false;
  // The same batch stands on both sides, so the true ratio is 1 and whatever the median shows
  // beyond that comes from the comparison itself.
  const PairedMeasurement self = measure_paired(first_batch, first_batch, instruments.clock(),
                                                instruments.calibration(), self_settings);
  PairedSettings settings;
  settings.budget = request.budget;
  settings.threshold = threshold;
  const PairedMeasurement paired = measure_paired(first_batch, second_batch, instruments.clock(),
                                                  instruments.calibration(), settings);

  BenchComparison comparison;
  comparison.first = variant_of(first, paired.first);
  comparison.second = variant_of(second, paired.second);
  comparison.ratio = paired.ratio.median;
  comparison.ratio_interval = paired.ratio.interval;
  comparison.threshold = threshold;
  // A self ratio of 1.01 is a bias of 0.01. The verdict on the real pair is then adjusted with
  // this bias and the same threshold.
  comparison.self_bias = self.ratio.median - 1;
  comparison.verdict = with_self_bias(verdict_of(paired.ratio.interval, threshold),
                                      comparison.self_bias, threshold);
  comparison.rounds = paired.rounds;

  BenchResult result;
  result.name = name;
  // A result has one median and one interval, so a comparison reports its first variant here; the
  // counters and the throughput below are also the first variant's. Both variants' figures are
  // kept in the comparison.
  result.median_ns = paired.first.median;
  result.interval_ns = paired.first.interval;
  result.iterations_per_sample = paired.plan.iterations;
  // Each round counts as two samples, one for each variant: 30 rounds of 100 iterations give 60
  // samples and 6000 iterations.
  result.samples = 2 * paired.rounds;
  result.iterations = result.samples * paired.plan.iterations;
  result.stable = paired.decided;
  result.measuring_seconds = paired.measuring_seconds;
  // Copied out before the comparison is moved into the result on the next line.
  result.verdict = comparison.verdict;
  result.comparison = std::move(comparison);
  result.counters =
      count_per_iteration(first_batch, paired.plan.iterations, instruments.counters());
  result.throughput = throughput_of(request, result.median_ns, instruments);
  result.overhead_seconds = std::max(instruments.seconds_so_far() - result.measuring_seconds, 0.0);
  return result;
}

}  // namespace

BenchResult measure_run(std::string name, Batch batch, const BenchRequest& request) {
  // The lambda may be called twice, so it passes the name on by reference and must not move from
  // it.
  return confirmed(request, [&] { return measure_run_once(name, batch, request); });
}

BenchResult measure_comparison(std::string name, std::string first, Batch first_batch,
                               std::string second, Batch second_batch, double threshold,
                               const BenchRequest& request) {
  return confirmed(request, [&] {
    return measure_comparison_once(name, first, first_batch, second, second_batch, threshold,
                                   request);
  });
}

}  // namespace detail

Bench::Bench(std::string name, detail::MeasuringOptions options)
    : name_(std::move(name)), options_(options) {}

// The setters write to own_ and return the Bench so that calls can be chained. They take effect in
// requests made afterwards, because request() copies own_.
Bench& Bench::bytes(std::uint64_t per_iteration) {
  own_.bytes = per_iteration;
  return *this;
}

Bench& Bench::items(std::uint64_t per_iteration) {
  own_.items = per_iteration;
  return *this;
}

Bench& Bench::budget(std::chrono::nanoseconds limit) {
  own_.budget = limit;
  return *this;
}

Bench& Bench::cold_caches() {
  own_.cold_caches = true;
  return *this;
}

// Without options the Bench's own settings stand alone. With them, a budget in the options wins
// over the Bench's own, while the clock, counters, baseline and threshold are taken from the
// options even when null. Bytes, items and cold caches come from own_ in both cases.
detail::BenchRequest Bench::request() const {
  detail::BenchRequest request = own_;
  if (options_) {
    request.budget = options_->budget.value_or(own_.budget);
    request.clock = options_->clock;
    request.counters = options_->counters;
    request.baseline = options_->baseline;
    request.slower_than_baseline = options_->slower_than_baseline;
  }
  return request;
}

}  // namespace tov
