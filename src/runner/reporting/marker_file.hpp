#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "process/descriptor.hpp"

namespace tov {

// Files whose presence alone tells a test engine something. Errors throw
// RunnerError("<error_context><system error>").

// Creates `path`, or updates its time when it exists; its contents are kept.
void touch_marker(const std::string& path, std::string_view error_context);

// The premature-exit file. The runner removes only the file it created
// itself in this run, and only while that file is still at the path: a path
// that already exists (a user's file, a device, a FIFO, a dangling symbolic
// link) is neither opened, written nor removed, and neither is a file a
// check put in the place of the runner's.
class PrematureExitMarker {
 public:
  PrematureExitMarker() = default;  // no file asked for
  // Creates `path` when nothing is there; an existing path is no error.
  static PrematureExitMarker create(const std::string& path, std::string_view error_context);

  // Removes the file create() made, once, when the path still names it;
  // nothing when it made none. One already gone is no error.
  void remove();

 private:
  std::optional<std::string> created_;
  // Held open, read-only, until the removal: while it is open no other
  // file can take its device and inode numbers, which tell it apart.
  Descriptor held_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::string error_context_;
};

}  // namespace tov
