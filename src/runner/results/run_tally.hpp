#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runner/results/check_result.hpp"

namespace tov {

// What a run has reported so far; owned by the runner thread.
struct RunTally {
  struct Entry {
    const CheckDescriptor* check;
    std::string captured;
  };

  // A run of `selected` checks, the rest of a list of `selected` +
  // `filtered_out` filtered out. Room for every check to pass is made at
  // once: a run of many checks would otherwise move the passed ones again
  // and again as the list grows.
  explicit RunTally(std::size_t selected_count = 0, std::size_t filtered_out_count = 0)
      : selected(selected_count), filtered_out(filtered_out_count) {
    successes.reserve(selected_count);
  }

  std::size_t selected = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t measured = 0;  // benchmarks measured
  std::size_t filtered_out = 0;
  // Failures outside any check heard before this run began: those of an
  // earlier repetition are not this one's.
  std::size_t outside_failures_before = 0;
  // When a failure stopped the run: how many checks it left unstarted,
  // counted among the filtered out too.
  std::optional<std::size_t> left_out_by_stop;
  // In completion order.
  std::vector<Entry> failures;
  std::vector<Entry> successes;
  struct Ignored {
    const CheckDescriptor* check;
    std::optional<std::string> reason;
  };
  std::vector<Ignored> ignored_checks;
  // The measured benchmarks' figures, in completion order.
  struct Benchmark {
    const CheckDescriptor* check;
    detail::Measured measured;
  };
  std::vector<Benchmark> benchmarks;

  void record(const CompletedCheck& completed) { record(CompletedCheck(completed)); }
  // Takes the check's captured output.
  void record(CompletedCheck&& completed);
  void leave_out(std::size_t unstarted) {
    left_out_by_stop = unstarted;
    filtered_out += unstarted;
  }
  std::size_t reported() const { return passed + failed + ignored + measured; }
};

// The run's status, the one place it is decided: no check failed, and no
// failure was reported outside any check (a helper's, after its check
// ended) since the run began. The summary asks it, then the exit status asks
// again: a helper that fails after the last summary still fails the run.
bool run_succeeded(const RunTally& tally) noexcept;

}  // namespace tov
