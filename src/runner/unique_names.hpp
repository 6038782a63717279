#pragma once

#include <span>

#include "tov/check_descriptor.hpp"

namespace tov {

// Raises a RunnerError naming the first name two checks share and where
// both are declared: "two checks are named `m::a`: FILE:LINE:COLUMN and
// FILE:LINE:COLUMN". A run would report both under one name, and a CTest
// test of that name would run both.
void refuse_duplicate_names(std::span<const CheckDescriptor* const> checks);

}  // namespace tov
