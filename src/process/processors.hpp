#pragma once

#include <cstddef>

namespace tov {

// The processors this process may run on, or 1 when that cannot be told.
std::size_t available_processors() noexcept;

}  // namespace tov
