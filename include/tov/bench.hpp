#pragma once

#include "tov/language_version.hpp"

#include "tov/bench_body.hpp"
#include "tov/bench_result.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tov {

namespace detail {

class Clock;
class CounterSource;
struct Baseline;

// How the runner measures: an environment's budget wins over the
// benchmark's own; the clock and counter source are the machine's unless
// given (tests give stand-ins); the run's baseline, if it has one, and the
// slowdown against it that fails.
struct MeasuringOptions {
  std::optional<std::chrono::nanoseconds> budget;
  Clock* clock = nullptr;
  CounterSource* counters = nullptr;
  const Baseline* baseline = nullptr;
  double slower_than_baseline = 0.05;
};

// What one benchmark asked for, and how the run measures it.
struct BenchRequest {
  std::chrono::nanoseconds budget{std::chrono::seconds(1)};
  std::uint64_t bytes = 0;
  std::uint64_t items = 0;
  bool cold_caches = false;
  Clock* clock = nullptr;
  CounterSource* counters = nullptr;
  const Baseline* baseline = nullptr;
  double slower_than_baseline = 0.05;
};

BenchResult measure_run(std::string name, Batch batch, const BenchRequest& request);
BenchResult measure_comparison(std::string name, std::string first, Batch first_batch,
                               std::string second, Batch second_batch, double threshold,
                               const BenchRequest& request);

}  // namespace detail

// The object a benchmark is written against. Whatever the benchmark does
// before run() or compare() is set-up, outside the timed part. Made
// without measuring options it runs each body once, as a check, so that a
// failing assertion inside fails it.
class Bench {
 public:
  Bench() = default;
  Bench(std::string name, detail::MeasuringOptions options);

  bool measuring() const { return options_.has_value(); }
  // What one iteration of the body handles, for its throughput.
  Bench& bytes(std::uint64_t per_iteration);
  Bench& items(std::uint64_t per_iteration);
  // How long measuring may take before the result is called unstable.
  Bench& budget(std::chrono::nanoseconds limit);
  // Caches emptied before each timed batch, and the reference copy's data
  // rotated past the last-level cache.
  Bench& cold_caches();

  template <class F>
  void run(F&& body) {
    if (!measuring()) {
      body();
      return;
    }
    using T = std::remove_reference_t<F>;
    results_.push_back(
        detail::measure_run(name_, {&detail::run_inlined<T>, detail::context_of(body)}, request()));
  }

  // The second variant against the first, interleaved round after round;
  // the verdict says whether the second is slower, faster or the same
  // beyond `threshold` (a share: 0.01 is 1 %).
  template <class F, class G>
  void compare(std::string_view first, F&& first_body, std::string_view second, G&& second_body,
               double threshold = 0.01) {
    if (!measuring()) {
      first_body();
      second_body();
      return;
    }
    using T = std::remove_reference_t<F>;
    using U = std::remove_reference_t<G>;
    detail::Body a{&detail::call_body<T>, detail::context_of(first_body)};
    detail::Body b{&detail::call_body<U>, detail::context_of(second_body)};
    results_.push_back(detail::measure_comparison(
        name_, std::string(first), {&detail::run_through_one_loop, &a}, std::string(second),
        {&detail::run_through_one_loop, &b}, threshold, request()));
  }

  const std::vector<BenchResult>& results() const { return results_; }

 private:
  detail::BenchRequest request() const;

  std::string name_;
  std::optional<detail::MeasuringOptions> options_;
  detail::BenchRequest own_;
  std::vector<BenchResult> results_;
};

}  // namespace tov
