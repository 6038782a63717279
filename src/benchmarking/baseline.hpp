#pragma once

#include "text/expected.hpp"
#include "tov/bench_result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tov::detail {

// What makes two results comparable: the same machine, compiler and build.
struct BaselineKey {
  std::string machine;
  std::string compiler;
  std::string build;
  bool operator==(const BaselineKey&) const = default;
};

// This machine (processor model, processor count and host name), the
// compiler that built the benchmarking library and its build (optimised or
// not, assertions, sanitizers).
BaselineKey this_build_key();

struct BaselineEntry {
  std::string name;
  double median_ns = 0;
  BenchInterval interval_ns;
};

struct Baseline {
  BaselineKey key;
  std::vector<BaselineEntry> entries;
};

// One entry per run() result under its name; a comparison gives one per
// variant, named "<name>/<variant>".
std::vector<BaselineEntry> baseline_entries(const std::vector<BenchResult>& results);

std::string baseline_text(const Baseline& baseline);
// The error says what in the text is not a baseline.
Expected<Baseline, std::string> read_baseline(std::string_view text);

enum class BaselineStanding { compared, not_comparable, not_in_baseline };

struct BaselineCheck {
  std::string name;
  BaselineStanding standing = BaselineStanding::not_in_baseline;
  double ratio = 1;  // now over then
  BenchInterval ratio_interval{1, 1};
  BenchVerdict verdict = BenchVerdict::inconclusive;
  // Confirmed slower beyond the threshold: the benchmark's result fails.
  bool failed = false;
};

// Each entry of `now` against the saved one of its name: the ratio's
// interval runs from the lowest now over the highest then to the highest
// now over the lowest then, and gets the four-way verdict.
std::vector<BaselineCheck> check_against_baseline(const Baseline& saved, const Baseline& now,
                                                  double threshold = 0.05);

// The same for results of this build.
std::vector<BaselineCheck> check_against_results(const Baseline& saved,
                                                 const std::vector<BenchResult>& results,
                                                 double threshold);

}  // namespace tov::detail
