#pragma once

#include <string>
#include <vector>

#include "benchmarking/measured_text.hpp"

namespace tov {

// What a measured benchmark's figures say, on one line, for the reports
// people read: each result's median per iteration and how sure it is, its
// throughput and share of a plain copy, a comparison's ratio and verdict,
// and the standing against the baseline, results apart by "; ".
std::string measured_line(const detail::Measured& measured);

// The same figures as named values, for the formats tools read; a value of
// none is left out, and the counters say when the machine has none.
struct BenchFigure {
  std::string name;
  std::string value;
  bool text = false;  // a word, not a number
};
using BenchFigures = std::vector<BenchFigure>;
BenchFigures bench_figures(const BenchResult& result, const detail::BaselineCheck* against);

// The standing of `result`, one of `measured`'s, against the baseline: its
// own, or for a comparison its first variant's ("NAME/VARIANT"); none when
// the run held it against none.
const detail::BaselineCheck* baseline_check_of(const detail::Measured& measured,
                                               const BenchResult& result);

// A figure as JSON and XML both take it: "925.444", "1.78901e+10".
std::string figure_number(double value);

// "slower", "faster", "the same", "inconclusive".
std::string verdict_text(BenchVerdict verdict);

}  // namespace tov
