#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/selection/selection.hpp"

namespace tov {

// The checks in the order `seed` gives, the same on every machine and at
// every thread count: SplitMix64 numbers drive a Fisher-Yates shuffle, both
// defined here rather than by a library whose distributions may differ.
std::vector<SelectedCheck> shuffled(std::vector<SelectedCheck> checks, std::uint64_t seed);

// The seed of repetition `repetition` (from 0) of a run shuffled from
// `first`: `first` itself, then SplitMix64's numbers from it in turn. So a
// repeated run is replayed whole from its first seed, and any repetition
// alone from its own.
std::uint64_t repetition_seed(std::uint64_t first, std::size_t repetition);

}  // namespace tov
