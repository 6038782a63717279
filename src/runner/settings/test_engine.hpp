#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "runner/settings/environment.hpp"

namespace tov {

// One of several processes that split a program's checks between them: it
// runs the checks whose place in the selection, modulo `total`, is `index`.
struct Shard {
  std::size_t index = 0;
  std::size_t total = 1;
};

// What a test engine (Bazel, a CI matrix) asks of a run through the
// environment, beyond a filter.
struct TestEngine {
  std::optional<Shard> shard;                      // only for more than one shard
  std::optional<std::string> shard_status_file;    // touched to say the run shards
  std::optional<std::string> results_file;         // the run's JUnit document
  std::optional<std::string> premature_exit_file;  // there while the run is unfinished
};

// Reads TEST_TOTAL_SHARDS and TEST_SHARD_INDEX (both or neither, decimal
// numbers, the index below the total) and the files named. Throws RunnerError
// with the exact message of the first problem.
TestEngine settle_test_engine(const RunnerEnvironment& environment);

}  // namespace tov
