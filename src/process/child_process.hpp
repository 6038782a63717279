#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "process/child_reports.hpp"
#include "text/expected.hpp"

namespace tov {

// How a child process ended.
struct ChildEnding {
  enum class Kind { Exited, Signalled, OutOfTime };
  Kind kind = Kind::Exited;
  int number = 0;  // the exit status, or the signal
};

// What a child wrote and how it ended.
struct ChildRun {
  std::string output;  // its standard output and error, in the order written
  std::string report;   // the report it sent, empty if it sent none
  std::string interim;  // the interim reports it sent, joined, empty if none
  bool passed_on_text = false;  // its output, passed on, held the text looked for
  // A helper its check left failed after the check returned.
  bool failed_outside_checks = false;
  ChildEnding ending;
  std::chrono::nanoseconds ran{0};
};

// A child process that runs a body and is watched as it runs. It leads a
// process group of its own and is killed when the thread that started it
// dies; its output is read as it comes, so that a full pipe never stalls
// it, and its report arrives on the channel shared by its siblings. One
// that is dropped while it runs is killed with its group and reaped. Its
// end waits for no process that left its group: what such a process writes
// is read until no process of the group is left (a second at most).
class ChildProcess {
 public:
  // Forks a child that calls `body` with where to send its reports on
  // `reports`, which must outlive it, then ends with the status `body`
  // returns, unflushed. With `capture`, its standard output and error go to
  // one pipe; otherwise they are the parent's, and when `looked_for` is not
  // empty they pass through the parent, which writes each on its own as it
  // comes and looks for that text in them. It starts holding none of the
  // runner's descriptors but its end of `reports`. Returns the system's
  // error when the child or its pipes could not be made.
  static Expected<ChildProcess, std::error_code> start(
      const std::function<int(const ReportTo& report)>& body, bool capture, ChildReports& reports,
      std::string_view looked_for = {});
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  // The descriptors to watch: its pipe while open, and the one that tells
  // of its end.
  void watch(std::vector<pollfd>& fds) const;
  // Takes what `ready` says is waiting, if it is one of this child's.
  void take(const pollfd& ready);
  pid_t pid() const noexcept;
  // Whether its end can be seen by a descriptor; if not, ended() is asked
  // now and then.
  bool end_is_watched() const noexcept;
  // Whether the child has ended (it is not yet reaped).
  bool ended();
  // Once, as soon as the child reported that its check returned while
  // helpers it started go on: its run until then (its captured output
  // whole, its report, as a child that ended cleanly), after which what it
  // writes passes through to the parent's output and error as it comes,
  // and the child is watched until it ends.
  std::optional<ChildRun> returned_leaving_helpers();
  // Kills the child with its whole group: its time ran out.
  void kill_for_time();
  // Once it ended: kills what is left of its group, reaps it, and reads the
  // rest of its pipes and its report.
  ChildRun finish();

 private:
  struct State;
  explicit ChildProcess(std::unique_ptr<State> state) noexcept;

  std::unique_ptr<State> state_;
};

// Runs `body` in a child until it ends or `time_limit` passes, when it is
// killed with its group; its output as ChildProcess::start says. How it
// ended is read truly whatever the process did to SIGCHLD.
Expected<ChildRun, std::error_code> run_in_child(const std::function<int(const ReportTo& report)>& body,
                                                 bool capture,
                                                 std::optional<std::chrono::nanoseconds> time_limit,
                                                 std::string_view looked_for = {});

// Waits until one of `children` has something to take or has ended, or a
// report arrives on `reports`, or until `deadline`, and takes what is
// waiting; `fds` is room to poll in, kept by the caller so that waiting
// allocates nothing.
void wait_for_children(const std::vector<ChildProcess*>& children, ChildReports& reports,
                       std::vector<pollfd>& fds,
                       std::optional<std::chrono::steady_clock::time_point> deadline);

// "SIGSEGV" for SIGSEGV: the signal's name as C names it, or its number.
std::string signal_name(int signal);

}  // namespace tov
