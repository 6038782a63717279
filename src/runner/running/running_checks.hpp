#pragma once

#include <string_view>

// Which checks are running at this moment, so that a process exit nobody in
// the runner asked for cannot pass for a finished run: exit() or quick_exit()
// while any check runs writes "error: the process exited while tests were
// running: <names, separated by ", ">" and ends the process with status 101,
// whatever status was asked for. And so that a test engine's SIGTERM (a
// timeout) leaves word of what was running.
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

// For its life, SIGTERM writes "error: terminated while tests were running:
// <names>" (or "error: terminated while no test was running") and then ends
// the process by that signal, as it would have without the notice. Left
// alone when the program changed SIGTERM's disposition (an ignored SIGTERM
// stays ignored).
class TerminationNotice {
 public:
  TerminationNotice();
  ~TerminationNotice();
  TerminationNotice(const TerminationNotice&) = delete;
  TerminationNotice& operator=(const TerminationNotice&) = delete;

 private:
  bool installed_ = false;
};

}  // namespace tov
