#pragma once

#include "tov/language_version.hpp"

#include "tov/bench_result.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tov {

// Keeps a value from being optimised away: the compiler must produce it,
// in memory, and may assume any memory read or written here.
template <class T>
inline void keep(const T& value) {
  asm volatile("" : : "m"(value) : "memory");
}
// The same for a variable the compiler must also assume changed here, so
// that work on it is not hoisted out of the loop around the body.
template <class T>
inline void keep(T& value) {
  asm volatile("" : "+m"(value) : : "memory");
}

namespace detail {

class Clock;
class CounterSource;

// A timed batch: runs the body `iterations` times.
struct Batch {
  void (*run)(void* context, std::uint64_t iterations) = nullptr;
  void* context = nullptr;
};

// The body inlined into a loop of its own, compiled once per body: the
// loop's cost per iteration is the body's alone.
template <class T>
[[gnu::noinline]] void run_inlined(void* context, std::uint64_t iterations) {
  T& body = *static_cast<T*>(context);
  for (; iterations != 0; --iterations) {
    body();
  }
}

// A body called through a pointer, so that every variant of a comparison
// runs in one loop, compiled once: code placement cannot favour either.
struct Body {
  void (*call)(void* context) = nullptr;
  void* context = nullptr;
};
template <class T>
void call_body(void* context) {
  (*static_cast<T*>(context))();
}
void run_through_one_loop(void* body, std::uint64_t iterations);

template <class F>
void* context_of(F& body) {
  return const_cast<void*>(static_cast<const void*>(std::addressof(body)));
}

// How the runner measures: an environment's budget wins over the
// benchmark's own; the clock and counter source are the machine's unless
// given (tests give stand-ins).
struct MeasuringOptions {
  std::optional<std::chrono::nanoseconds> budget;
  Clock* clock = nullptr;
  CounterSource* counters = nullptr;
};

// What one benchmark asked for.
struct BenchRequest {
  std::chrono::nanoseconds budget{std::chrono::seconds(1)};
  std::uint64_t bytes = 0;
  std::uint64_t items = 0;
  bool cold_caches = false;
  Clock* clock = nullptr;
  CounterSource* counters = nullptr;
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
