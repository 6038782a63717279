#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarking/baseline.hpp"
#include "benchmarking/measured_text.hpp"
#include "text/expected.hpp"

namespace tov::detail {

// What the runner asks of the measuring core, through a table that is part
// of a program only when the program has a benchmark: it is defined beside
// current_bench(), which every benchmark's entry calls, so that a program
// without one links none of the measuring core, and its start binds none of
// what that would need of the C++ library.
struct BenchSupport {
  // Makes the Bench of the benchmark `name` about to run on this thread,
  // measuring (the environment's `budget` over its own) when `measure`,
  // otherwise running each body once; current_bench() returns it until
  // `finish`. A result is held against `baseline`, when there is one, with
  // `threshold`. Calls nest as the benchmarks' threads do not: one per
  // thread.
  void (*start)(std::string_view name, bool measure,
                std::optional<std::chrono::nanoseconds> budget, const Baseline* baseline,
                double threshold);
  // Ends the thread's Bench: what it measured, and how it stands against
  // the baseline, when it measured.
  std::optional<Measured> (*finish)();
  std::string (*measured_text)(const Measured& measured);
  std::optional<Measured> (*read_measured)(std::string_view text);
  // The baseline a file's text holds; the error says why it holds none.
  Expected<Baseline, std::string> (*read_baseline)(std::string_view text);
  // The figures of `measured`, as a baseline file holds them.
  std::string (*baseline_file_text)(const std::vector<const Measured*>& measured);
};

// The table, or null in a program without a benchmark. Kept apart from it,
// and installed by it as the program starts, so that asking pulls none of
// it in.
const BenchSupport* bench_support() noexcept;
void install_bench_support(const BenchSupport& support) noexcept;

}  // namespace tov::detail
