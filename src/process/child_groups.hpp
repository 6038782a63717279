#pragma once

#include <sys/types.h>

namespace tov {

// The process groups of the children that run checks, known while each
// runs, so that a runner that is ending takes them with it.
class ChildGroup {
 public:
  explicit ChildGroup(pid_t leader) noexcept;
  ~ChildGroup();
  ChildGroup(const ChildGroup&) = delete;
  ChildGroup& operator=(const ChildGroup&) = delete;

 private:
  int slot_;  // -1 when the table was full
};

// Kills every known group with SIGKILL. Safe in a signal handler.
void kill_child_groups() noexcept;

}  // namespace tov
