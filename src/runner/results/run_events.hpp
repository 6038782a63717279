#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "runner/results/check_result.hpp"
#include "runner/results/run_tally.hpp"
#include "runner/selection/selection.hpp"

// What a run or a listing goes through, in order. Each event carries all that
// any format needs, so formats keep no counts of their own.
namespace tov {

struct RunStarted {
  std::size_t selected;
  std::optional<std::uint64_t> shuffle_seed;  // when checks start shuffled
  std::optional<std::size_t> repetition;      // from 1, when the checks run repeatedly
};

struct CheckStarted {
  const SelectedCheck& check;
  bool one_at_a_time;  // its result follows before the next check starts
  bool runs;           // false when it is reported ignored without running
};

struct CheckFinished {
  const CompletedCheck& completed;
  std::size_t reported;  // results reported so far, this one included
  std::size_t selected;
  bool one_at_a_time;
};

struct CheckRunningLong {
  const SelectedCheck& check;
  std::chrono::seconds after;
};

struct RunFinished {
  const RunTally& tally;
  std::chrono::duration<double> elapsed;
  bool repeated_after = false;  // another repetition of the run follows
};

struct CheckListed {
  const SelectedCheck& check;
};

struct ListingFinished {
  std::size_t tests;
  std::size_t benchmarks;
};

}  // namespace tov
