#include "benchmarking/bench_support.hpp"

#include <utility>

#include "tov/bench.hpp"
#include "tov/bench_registration.hpp"

namespace tov::detail {
namespace {

// The benchmark running on this thread, as its entry reaches it, and the
// options it measures with: finish() holds its results against their
// baseline.
thread_local std::optional<Bench> current;
thread_local MeasuringOptions current_options;

void start(std::string_view name, bool measure, std::optional<std::chrono::nanoseconds> budget,
           const Baseline* baseline, double threshold) {
  if (!measure) {
    current.emplace();
    return;
  }
  current_options = {};
  current_options.budget = budget;
  current_options.baseline = baseline;
  current_options.slower_than_baseline = threshold;
  current.emplace(std::string(name), current_options);
}

std::optional<Measured> finish() {
  std::optional<Measured> measured;
  if (current && current->measuring()) {
    measured.emplace(Measured{current->results(), {}});
    if (current_options.baseline != nullptr) {
      measured->against_baseline = check_against_results(
          *current_options.baseline, measured->results, current_options.slower_than_baseline);
    }
  }
  current.reset();
  return measured;
}

std::string baseline_file_text(const std::vector<const Measured*>& measured) {
  Baseline figures{this_build_key(), {}};
  for (const Measured* each : measured) {
    const auto entries = baseline_entries(each->results);
    figures.entries.insert(figures.entries.end(), entries.begin(), entries.end());
  }
  return baseline_text(figures);
}

constexpr BenchSupport support{&start,         &finish,        &measured_text,
                               &read_measured, &read_baseline, &baseline_file_text};

// Part of a program only when a benchmark's entry names current_bench(),
// below: a program without one leaves this file out, and finds no support.
const struct Installed {
  Installed() noexcept { install_bench_support(support); }
} installed;

}  // namespace

Bench& current_bench() { return *current; }

}  // namespace tov::detail
