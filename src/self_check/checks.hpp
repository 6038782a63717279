#pragma once

#include <span>

#include "tov/check_descriptor.hpp"

// The self-check's checks, the module `tests`, as its program runs them.
namespace tests {

extern const std::span<const tov::CheckDescriptor* const> checks;

}  // namespace tests
