#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "runner/settings/environment.hpp"

namespace tov {

// How a run that measures benchmarks measures them, from the environment.
struct BenchPlan {
  // Each benchmark's time to measure, over what it asks for itself.
  std::optional<std::chrono::nanoseconds> budget;
  // A confirmed slowdown against the baseline beyond this share fails.
  double slower_than_baseline = 0.05;
  std::optional<std::string> baseline_file;  // figures to hold these against
  std::optional<std::string> save_file;      // where these figures go
};

// Reads TOV_BENCH_BUDGET (seconds, up to three decimals, above 0),
// TOV_BENCH_THRESHOLD (a percentage, up to two decimals, above 0),
// TOV_BENCH_BASELINE and TOV_BENCH_SAVE (paths); raises a RunnerError for a
// value it cannot read, as for every variable with a value.
BenchPlan settle_bench_plan(const RunnerEnvironment& environment);

}  // namespace tov
