#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tov {

// The calling thread's stack, one frame a line with demangled names and, where
// debug information allows, "at <file>:<line>" below each. Leading frames
// whose function name starts with one of `skipped_prefixes` are left out, so
// that a trace can start where its caller's caller stands.
std::string capture_stack_trace(std::initializer_list<std::string_view> skipped_prefixes);

}  // namespace tov
