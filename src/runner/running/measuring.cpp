#include "runner/running/measuring.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "process/raw_output.hpp"
#include "process/whole_file.hpp"
#include "runner/runner_error.hpp"
#include "tov/bench_registration.hpp"

namespace tov {
namespace {

// Set for a run's length by MeasuringRun, before any check starts.
const MeasuringSettings* run_settings = nullptr;
thread_local Bench* current = nullptr;

Bench bench_for(const SelectedCheck& check) {
  if (!check.measure) return Bench();
  detail::MeasuringOptions options;
  if (run_settings != nullptr) options.budget = run_settings->budget;
  return Bench(std::string(check.descriptor->name), options);
}

[[noreturn]] void unreadable_baseline(const std::string& path, const std::string& why) {
  throw RunnerError("cannot read TOV_BENCH_BASELINE `" + path + "`: " + why);
}

std::string baseline_file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) unreadable_baseline(path, describe_system_error({errno, std::generic_category()}));
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) unreadable_baseline(path, describe_system_error({errno, std::generic_category()}));
  return text.str();
}

MeasuringSettings measuring_settings(const BenchPlan& plan) {
  MeasuringSettings settings;
  settings.budget = plan.budget;
  settings.slower_than_baseline = plan.slower_than_baseline;
  if (plan.baseline_file) {
    auto baseline = detail::read_baseline(baseline_file_text(*plan.baseline_file));
    if (!baseline) unreadable_baseline(*plan.baseline_file, baseline.error());
    settings.baseline = std::move(*baseline);
  }
  return settings;
}

}  // namespace

MeasuringRun::MeasuringRun(const BenchPlan& plan)
    : settings_(measuring_settings(plan)), save_file_(plan.save_file) {
  run_settings = &settings_;
}

MeasuringRun::~MeasuringRun() { run_settings = nullptr; }

void MeasuringRun::save(const RunTally& tally) const {
  if (!save_file_) return;
  detail::Baseline figures{detail::this_build_key(), {}};
  for (const RunTally::Benchmark& each : tally.benchmarks) {
    const auto entries = detail::baseline_entries(each.measured.results);
    figures.entries.insert(figures.entries.end(), entries.begin(), entries.end());
  }
  if (const auto written = write_whole_file(*save_file_, detail::baseline_text(figures));
      !written) {
    throw RunnerError("cannot write TOV_BENCH_SAVE `" + *save_file_ +
                      "`: " + describe_system_error(written.error()));
  }
}

BenchOnThisThread::BenchOnThisThread(const SelectedCheck& check)
    : bench_(bench_for(check)), outer_(current) {
  current = &bench_;
}

BenchOnThisThread::~BenchOnThisThread() { current = outer_; }

std::optional<detail::Measured> BenchOnThisThread::measured() const {
  if (!bench_.measuring()) return std::nullopt;
  detail::Measured measured{bench_.results(), {}};
  if (run_settings != nullptr && run_settings->baseline) {
    const detail::Baseline now{detail::this_build_key(), detail::baseline_entries(measured.results)};
    measured.against_baseline = detail::check_against_baseline(
        *run_settings->baseline, now, run_settings->slower_than_baseline);
  }
  return measured;
}

namespace detail {

// Only a benchmark's entry asks, which the runner calls while a
// BenchOnThisThread stands.
Bench& current_bench() { return *current; }

}  // namespace detail
}  // namespace tov
