#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "benchmarking/baseline.hpp"
#include "benchmarking/bench_support.hpp"
#include "benchmarking/measured_text.hpp"
#include "runner/results/run_tally.hpp"
#include "runner/selection/selection.hpp"
#include "runner/settings/bench_plan.hpp"

namespace tov {

// How this run measures its benchmarks, the same for each: the time each
// may take (over its own), and the baseline its figures are held against.
struct MeasuringSettings {
  std::optional<std::chrono::nanoseconds> budget;
  std::optional<detail::Baseline> baseline;
  double slower_than_baseline = 0.05;  // beyond this, a confirmed slowdown fails
};

// For a run's length, the settings each benchmark of it is measured with,
// as `plan` says: made before its first check starts and read, never
// changed, by the threads and child processes that measure. Raises a
// RunnerError when the baseline cannot be read. A program without a
// benchmark has nothing to hold against one, nor to save.
class MeasuringRun {
 public:
  explicit MeasuringRun(const BenchPlan& plan);
  ~MeasuringRun();
  MeasuringRun(const MeasuringRun&) = delete;
  MeasuringRun& operator=(const MeasuringRun&) = delete;

  // Writes the figures of every benchmark `tally` holds where the plan
  // says they are saved, if it does; raises a RunnerError when it cannot.
  void save(const RunTally& tally) const;

 private:
  MeasuringSettings settings_;
  std::optional<std::string> save_file_;
};

// On the thread that runs a benchmark, for its entry's call: the Bench its
// body reaches through tov::detail::current_bench, measuring when the run
// measures `check`, otherwise running each body once.
class BenchOnThisThread {
 public:
  BenchOnThisThread(const detail::BenchSupport& support, const SelectedCheck& check);
  ~BenchOnThisThread();
  BenchOnThisThread(const BenchOnThisThread&) = delete;
  BenchOnThisThread& operator=(const BenchOnThisThread&) = delete;

  // Once the entry returned: what was measured, held against the run's
  // baseline; none when nothing was measured.
  std::optional<detail::Measured> measured();

 private:
  const detail::BenchSupport& support_;
  bool finished_ = false;
};

}  // namespace tov
