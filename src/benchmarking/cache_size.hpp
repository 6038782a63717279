#pragma once

#include <cstddef>
#include <string>

namespace tov::detail {

// The last-level cache's size in bytes, as the kernel describes the
// processor's caches under `cache_folder` (index*/level and index*/size),
// or `fallback` when it describes none.
std::size_t last_level_cache_bytes(const std::string& cache_folder, std::size_t fallback);

// This processor's, from sysfs; 32 MiB when sysfs says nothing.
std::size_t last_level_cache_bytes();

}  // namespace tov::detail
