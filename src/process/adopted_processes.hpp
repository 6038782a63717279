#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

namespace tov {

// For its life, the process is a child subreaper (PR_SET_CHILD_SUBREAPER):
// a process that its children leave behind as they end, in their process
// group or out of it (setsid, setpgid), comes back to it instead of to
// init, so that nothing they started can outlive it. Its children when it
// begins are the program's own and are never touched. At its end every
// adopted process is killed and reaped, and the process's setting is put
// back. One at a time.
class Adoption {
 public:
  Adoption();
  ~Adoption();
  Adoption(const Adoption&) = delete;
  Adoption& operator=(const Adoption&) = delete;

  // Reaps the adopted processes that have ended, leaving alone every child
  // that `keep` holds: their ends are others' to read.
  void reap_ended(const std::function<bool(pid_t)>& keep) const;

  // Whether `pid` was a child of the process when the adoption began.
  bool owns(pid_t pid) const noexcept;

 private:
  int was_subreaper_ = 0;
  std::vector<pid_t> own_;  // sorted
};

// Kills every child of the process that the adoption did not find there,
// the process group each of them leads, and then what they leave behind,
// until none is left; each is reaped. Safe in a signal handler. Nothing
// without an adoption.
void end_adopted_processes() noexcept;

}  // namespace tov
