#pragma once

#include "tov/bench_result.hpp"

#include <cstddef>
#include <vector>

namespace tov::detail {

double median_of(std::vector<double> values);

// The distribution-free 95 % interval on the median of independent samples,
// from their order statistics: [x(l), x(n+1-l)] with l the largest rank
// whose binomial tail is at most 2.5 %. Fewer than 6 samples give their
// whole range, which then holds the median at less than 95 %.
BenchInterval median_interval_95(const std::vector<double>& sorted);

// Student's t at 97.5 % for `degrees` degrees of freedom (at least 1).
double student_t_975(std::size_t degrees);

}  // namespace tov::detail
