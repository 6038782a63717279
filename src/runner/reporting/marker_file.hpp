#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tov {

// Files whose presence alone tells a test engine something. Errors throw
// RunnerError("<error_context><system error>").

// Creates `path`, or updates its time when it exists; its contents are kept.
void touch_marker(const std::string& path, std::string_view error_context);

// The premature-exit file. The runner removes only a file it created itself
// in this run: a path that already exists (a user's file, a device, a FIFO,
// a dangling symbolic link) is neither opened, written nor removed.
class PrematureExitMarker {
 public:
  PrematureExitMarker() = default;  // no file asked for
  // Creates `path` when nothing is there; an existing path is no error.
  static PrematureExitMarker create(const std::string& path, std::string_view error_context);

  // Removes the file create() made, once; nothing when it made none. One
  // already gone is no error.
  void remove();

 private:
  std::optional<std::string> created_;
  std::string error_context_;
};

}  // namespace tov
