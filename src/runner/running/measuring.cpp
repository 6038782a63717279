/*
 * Prepares the settings that benchmarks are measured with, and brackets the measuring of one
 * benchmark on its thread. MeasuringRun reads the baseline and publishes its settings through a
 * pointer shared by the whole file; BenchOnThisThread reads that pointer when it starts the bench
 * support, which is finished by measured() or else by the destructor. The pointer has no lock, so
 * a MeasuringRun must outlive every benchmark that uses it.
 */
#include "runner/running/measuring.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "process/raw_output.hpp"
#include "process/whole_file.hpp"
#include "runner/runner_error.hpp"

namespace tov {
namespace {

using detail::bench_support;

// Set for a run's length by MeasuringRun, before any check starts.
const MeasuringSettings* run_settings = nullptr;

[[noreturn]] void unreadable_baseline(const std::string& path, const std::string& why) {
  throw RunnerError("cannot read TOV_BENCH_BASELINE `" + path + "`: " + why);
}

// Read with the system's calls: C++ file streams would bind their library's
// symbols at every program's start.
std::string baseline_file_text(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) unreadable_baseline(path, describe_system_error(last_system_error()));
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any byte came, so the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Taken before close(), which may change errno.
      const std::error_code error = last_system_error();
      ::close(fd);
      unreadable_baseline(path, describe_system_error(error));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

MeasuringSettings measuring_settings(const BenchPlan& plan) {
  MeasuringSettings settings;
  settings.budget = plan.budget;
  settings.slower_than_baseline = plan.slower_than_baseline;
  const detail::BenchSupport* support = bench_support();
  // Without bench support the baseline file is not even opened, so an unreadable path raises
  // nothing then.
  if (plan.baseline_file && support != nullptr) {
    auto baseline = support->read_baseline(baseline_file_text(*plan.baseline_file));
    if (!baseline) unreadable_baseline(*plan.baseline_file, baseline.error());
    settings.baseline = std::move(*baseline);
  }
  return settings;
}

}  // namespace

MeasuringRun::MeasuringRun(const BenchPlan& plan)
    : settings_(measuring_settings(plan)), save_file_(plan.save_file) {
  // This points into the object itself, which must therefore stay where it is; copying is deleted
  // for both constructor and assignment.
  run_settings = &settings_;
}

MeasuringRun::~MeasuringRun() { run_settings = nullptr; }

void MeasuringRun::save(const RunTally& tally) const {
  const detail::BenchSupport* support = bench_support();
  if (!save_file_ || support == nullptr) return;
  std::vector<const detail::Measured*> measured;
  for (const RunTally::Benchmark& each : tally.benchmarks) measured.push_back(&each.measured);
  if (const auto written = write_whole_file(*save_file_, support->baseline_file_text(measured));
      !written) {
    throw RunnerError("cannot write TOV_BENCH_SAVE `" + *save_file_ +
                      "`: " + describe_system_error(written.error()));
  }
}

BenchOnThisThread::BenchOnThisThread(const detail::BenchSupport& support,
                                     const SelectedCheck& check)
    : support_(support) {
  // False without a MeasuringRun as well as without a baseline; the benchmark then starts with
  // nothing to compare against.
  const bool against = run_settings != nullptr && run_settings->baseline;
  support_.start(check.descriptor->name, check.measure,
                 run_settings != nullptr ? run_settings->budget : std::nullopt,
                 against ? &*run_settings->baseline : nullptr,
                 run_settings != nullptr ? run_settings->slower_than_baseline : 0);
}

BenchOnThisThread::~BenchOnThisThread() {
  // Reached when the scope is left without measured(), as by an exception: the support is still
  // finished and its figures are dropped.
  if (!finished_) (void)support_.finish();
}

std::optional<detail::Measured> BenchOnThisThread::measured() {
  // Set before finish() is called, so that the destructor does not finish a second time even if
  // this call throws.
  finished_ = true;
  return support_.finish();
}

}  // namespace tov
