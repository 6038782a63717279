#pragma once

#include <string_view>

// Which checks are running at this moment, so that a process exit nobody in
// the runner asked for cannot pass for a finished run: exit() or quick_exit()
// while any check runs writes "error: the process exited while tests were
// running: <names, separated by ", ">" and ends the process with status 101,
// whatever status was asked for.
namespace tov {

// Marks the check named `name` running for the scope's life (and, the first
// time, sets up the exit handlers).
class RunningCheck {
 public:
  explicit RunningCheck(std::string_view name);
  ~RunningCheck();
  RunningCheck(const RunningCheck&) = delete;
  RunningCheck& operator=(const RunningCheck&) = delete;

 private:
  std::string_view name_;
};

}  // namespace tov
