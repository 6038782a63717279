#pragma once

#include <string>

namespace tov {

// The calling thread's stack, one frame a line with demangled names and, where
// debug information allows, "at <file>:<line>" below each.
std::string capture_stack_trace();

}  // namespace tov
