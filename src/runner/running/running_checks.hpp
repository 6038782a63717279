#pragma once

#include <string_view>

// Which checks are running at this moment, so that a process exit nobody in
// the runner asked for cannot pass for a finished run. The guard holds from
// the first check's start until the runner has written its summary: exit()
// or quick_exit() from any thread in that time writes "error: the process
// exited while tests were running: <names, separated by ", ">" (or, between
// checks, "error: the process exited before the test run finished") and ends
// the process with status 101, whatever status was asked for. It belongs to
// the process that ran the checks: a forked child's exit is its own. And so
// that a test engine's SIGTERM (a timeout) leaves word of what was running.
namespace tov {

// Marks the check named `name` running for the scope's life (and, the first
// time, sets up the exit handlers and starts the guard).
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
// the process by that signal, as it would have without the notice; SIGTERM,
// SIGINT, SIGHUP and SIGQUIT each first end what the checks started in
// processes of their own. Each is left alone when the program changed its
// disposition (an ignored SIGTERM stays ignored).
class TerminationNotice {
 public:
  TerminationNotice();
  ~TerminationNotice();
  TerminationNotice(const TerminationNotice&) = delete;
  TerminationNotice& operator=(const TerminationNotice&) = delete;

 private:
  unsigned installed_ = 0;  // a bit for each signal it handles
};

// Ends the guard: the run's status is decided and its summary written. When
// another thread's exit is already ending the process with its error, waits
// for that ending instead.
void end_exit_guard() noexcept;

}  // namespace tov
