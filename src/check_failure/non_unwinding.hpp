#pragma once

#include <string_view>

#include "tov/source_location.hpp"

namespace tov {

// Ends the process for a failure that cannot unwind to its check's boundary:
// takes the console for good, writes the thread's captured bytes to standard
// output, the report and "thread caused non-unwinding panic. aborting." to
// standard error, and aborts.
[[noreturn]] void abort_non_unwinding(std::string_view message, const SourceLocation& location);

// Routes std::terminate (an exception leaving a noexcept function, say) into
// abort_non_unwinding.
void install_terminate_handler();

}  // namespace tov
