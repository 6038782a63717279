#pragma once

#include <cstdint>
#include <vector>

#include "runner/selection/selection.hpp"

namespace tov {

// The checks in the order `seed` gives, the same on every machine and at
// every thread count: SplitMix64 numbers drive a Fisher-Yates shuffle, both
// defined here rather than by a library whose distributions may differ.
std::vector<SelectedCheck> shuffled(std::vector<SelectedCheck> checks, std::uint64_t seed);

}  // namespace tov
