#pragma once

#include <cstddef>
#include <vector>

namespace tov {

// The processors this process may run on, or 1 when that cannot be told.
std::size_t available_processors() noexcept;

// The numbers of those processors, in order; none when that cannot be told.
std::vector<int> available_processor_numbers();

}  // namespace tov
