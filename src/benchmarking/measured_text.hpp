#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarking/baseline.hpp"
#include "tov/bench_result.hpp"

namespace tov::detail {

// What measuring one benchmark gave: a result for each run() and compare(),
// and each result's standing against the saved baseline, when there is one.
struct Measured {
  std::vector<BenchResult> results;
  std::vector<BaselineCheck> against_baseline;
};

// As text, for a benchmark measured in a child process to hand its figures
// to the runner; read back exactly. Nothing but such a text reads back.
std::string measured_text(const Measured& measured);
std::optional<Measured> read_measured(std::string_view text);

}  // namespace tov::detail
