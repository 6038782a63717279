#include "benchmarking/bench_support.hpp"

#include <utility>

#include "tov/bench.hpp"
#include "tov/bench_registration.hpp"

namespace tov::detail {
namespace {

// The benchmark running on this thread, as its entry reaches it.
thread_local std::optional<Bench> current;

void start(std::string_view name, bool measure, std::optional<std::chrono::nanoseconds> budget) {
  if (!measure) {
    current.emplace();
    return;
  }
  MeasuringOptions options;
  options.budget = budget;
  current.emplace(std::string(name), options);
}

std::optional<Measured> finish(const Baseline* baseline, double threshold) {
  std::optional<Measured> measured;
  if (current && current->measuring()) {
    measured.emplace(Measured{current->results(), {}});
    if (baseline != nullptr) {
      const Baseline now{this_build_key(), baseline_entries(measured->results)};
      measured->against_baseline = check_against_baseline(*baseline, now, threshold);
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
