#pragma once

#include <string>
#include <string_view>

namespace tov {

// Files whose presence alone tells a test engine something. Both throw
// RunnerError("<error_context><system error>") on failure.

// Creates `path`, or updates its time when it exists; its contents are kept.
void touch_marker(const std::string& path, std::string_view error_context);
// Removes `path`; one already gone is no error.
void remove_marker(const std::string& path, std::string_view error_context);

}  // namespace tov
