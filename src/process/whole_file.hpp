#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "text/expected.hpp"

namespace tov {

// Writes `text` to `path` as a user who names an output file expects (a
// picture of tov-layout, a results file of the runner):
// - a missing path or a regular file is written whole or not at all: a
//   temporary file in the same folder, renamed over it when complete (an
//   existing file keeps its permissions);
// - a symbolic link is followed, its final target written that way, the link
//   kept;
// - anything else (a device, a FIFO, a socket) is opened and written as it
//   is, never replaced; a FIFO with no reader is an error, not a wait.
// No temporary file survives a failure. Returns the system's error.
Expected<void, std::error_code> write_whole_file(const std::string& path, std::string_view text);

}  // namespace tov
