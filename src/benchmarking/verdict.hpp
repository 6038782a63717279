#pragma once

#include "tov/bench_result.hpp"

namespace tov::detail {

// The four-way verdict on an interval of a ratio (new over old) against a
// threshold given as a share (0.01 is 1 %).
BenchVerdict verdict_of(BenchInterval ratio, double threshold);

// A comparison whose A/A bias (its first variant's ratio to itself, less 1)
// exceeds the threshold cannot tell a change from its own error.
BenchVerdict with_self_bias(BenchVerdict verdict, double self_bias, double threshold);

}  // namespace tov::detail
