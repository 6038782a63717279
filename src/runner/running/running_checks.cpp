#include "runner/running/running_checks.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "process/adopted_processes.hpp"
#include "process/child_groups.hpp"
#include "process/forked_child.hpp"
#include "process/raw_output.hpp"
#include "runner/runner_error.hpp"

namespace tov {
namespace {

void write_termination_notice(int signal) noexcept;

// The signals that end the process by default and that a runner which ends
// so must not leave its checks' processes behind for: a test engine's
// timeout, an interrupt from the terminal, a hang-up and a quit.
constexpr std::array<int, 4> ending_signals{SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Checks in child processes, and what they started, end with the run.
void end_what_checks_started() noexcept {
  kill_child_groups();
  end_adopted_processes();
}

// A lock the termination handler may take too: a spin on an atomic flag. A
// handler that interrupts the thread holding it (or taking or leaving it)
// must not wait for that thread: it leaves the notice pending, and the thread
// writes it as soon as it lets the lock go. No system call on the way, as
// blocking the signal around the lock would need.
class SignalSafeLock {
 public:
  void lock() noexcept {
    holding = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    spin();
  }
  void unlock() noexcept {
    release();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    holding = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (notice_pending != 0) write_termination_notice(SIGTERM);
  }
  // For the handler: false when its own thread may hold the lock, the notice
  // then pending until that thread lets it go.
  static bool handler_may_spin() noexcept {
    if (holding == 0) return true;
    notice_pending = 1;
    return false;
  }
  void spin() noexcept {
    while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void release() noexcept { flag_.clear(std::memory_order_release); }

 private:
  // Trivially destructible and constant-initialised: no per-thread clean-up.
  static thread_local volatile std::sig_atomic_t holding;
  static thread_local volatile std::sig_atomic_t notice_pending;
  std::atomic_flag flag_;  // clear: C++20 initialises it so
};

thread_local volatile std::sig_atomic_t SignalSafeLock::holding = 0;
thread_local volatile std::sig_atomic_t SignalSafeLock::notice_pending = 0;

struct Running {
  SignalSafeLock lock;
  // Read before the lock, which a forked child may inherit held.
  std::atomic<pid_t> owner{0};  // the process that runs the checks
  bool guarding = false;  // from the first check's start to the summary
  bool exiting = false;   // a thread's exit is ending the process as an error
  std::vector<std::string_view> names;  // in the order the checks started
};

// Never destroyed: exit handlers read it after static destructors may have run.
Running& running() {
  static auto* const state = new Running;
  return *state;
}

void on_exit_while_running() {
  // A child forked by a check inherits the state, not the run.
  if (running().owner != ::getpid()) return;
  std::string line;
  {
    std::lock_guard lock(running().lock);
    if (!running().guarding) return;
    running().exiting = true;
    if (running().names.empty()) {
      line = "error: the process exited before the test run finished";
    } else {
      line = "error: the process exited while tests were running: ";
      const char* separator = "";
      for (const std::string_view name : running().names) {
        line.append(std::exchange(separator, ", ")).append(name);
      }
    }
  }
  // What the checks printed with C stdio is not lost to _Exit.
  std::fflush(stdout);
  std::lock_guard output(output_mutex());
  write_best_effort(standard_error_fd, line + "\n");
  std::_Exit(failure_status);
}

void guard_exit_while_checks_run() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit(on_exit_while_running);
    std::at_quick_exit(on_exit_while_running);
  });
}

// A line built without allocating: text past its room is cut, and the line
// then ends with "...".
class FixedLine {
 public:
  void append(std::string_view text) noexcept {
    const std::size_t room = sizeof(bytes_) - 4 - length_;
    if (text.size() > room) {
      truncated_ = true;
      text = text.substr(0, room);
    }
    std::memcpy(bytes_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  std::string_view finished() noexcept {
    if (truncated_) {
      std::memcpy(bytes_ + length_, "...", 3);
      length_ += 3;
    }
    bytes_[length_++] = '\n';
    return {bytes_, length_};
  }

 private:
  char bytes_[4096];
  std::size_t length_ = 0;
  bool truncated_ = false;
};

// Async-signal-safe: no allocation, no lock another signal could hold.
void write_termination_notice(int signal) noexcept {
  static FixedLine line;
  auto& state = running();
  state.lock.spin();
  if (state.names.empty()) {
    line.append("error: terminated while no test was running");
  } else {
    line.append("error: terminated while tests were running: ");
    const char* separator = "";
    for (const std::string_view name : state.names) {
      line.append(std::exchange(separator, ", "));
      line.append(name);
    }
  }
  state.lock.release();
  write_best_effort(standard_error_fd, line.finished());
  end_what_checks_started();
  // The disposition is the default again (SA_RESETHAND): the signal, pending
  // until the handler returns, ends the process as it would have.
  raise(signal);
}

// The interrupted code's errno, put back as a handler returns: the signal,
// pending again, ends the process only then.
struct ErrnoKept {
  int saved = errno;
  ~ErrnoKept() { errno = saved; }
};

void on_termination(int signal) {
  // A child a check forked ends as any process would, without a word of the
  // run's: the default disposition is back (SA_RESETHAND), and the signal,
  // pending until the handler returns, ends it. Its process id tells, since
  // the signal may come before the fork has marked the child as forked.
  const ErrnoKept kept;
  const pid_t owner = running().owner;
  if (in_forked_child() || (owner != 0 && owner != ::getpid())) {
    // Back to the default explicitly: a sanitizer's own handler may stand
    // between the signal and SA_RESETHAND.
    std::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  if (signal != SIGTERM) {
    end_what_checks_started();
    raise(signal);
    return;
  }
  if (SignalSafeLock::handler_may_spin()) write_termination_notice(signal);
}

}  // namespace

RunningCheck::RunningCheck(std::string_view name) : name_(name) {
  // A check run in a forked child (its own process, or one a check forked)
  // ends that child as it will: the guard is the run's, in the parent.
  if (in_forked_child()) return;
  guard_exit_while_checks_run();
  std::lock_guard lock(running().lock);
  if (!running().guarding) {
    running().guarding = true;
    running().owner = ::getpid();
  }
  running().names.push_back(name_);
}

RunningCheck::~RunningCheck() {
  // A forked child inherits the list, not the run; its lock may be held by a
  // thread the child does not have.
  if (in_forked_child()) return;
  std::lock_guard lock(running().lock);
  auto& names = running().names;
  names.erase(std::find(names.begin(), names.end(), name_));
}

TerminationNotice::TerminationNotice() {
  for (std::size_t at = 0; at < ending_signals.size(); ++at) {
    struct sigaction current {};
    if (sigaction(ending_signals[at], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction notice {};
    notice.sa_handler = on_termination;
    sigemptyset(&notice.sa_mask);
    notice.sa_flags = static_cast<int>(SA_RESETHAND);  // the flag is an unsigned constant
    if (sigaction(ending_signals[at], &notice, nullptr) == 0) installed_ |= 1U << at;
  }
}

TerminationNotice::~TerminationNotice() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (std::size_t at = 0; at < ending_signals.size(); ++at) {
    if ((installed_ & (1U << at)) != 0) sigaction(ending_signals[at], &standard, nullptr);
  }
}

void end_exit_guard() noexcept {
  std::unique_lock lock(running().lock);
  if (running().exiting) {
    // Another thread's exit came first and is ending the process with its
    // error; the run's own ending must not overtake it.
    lock.unlock();
    for (;;) ::pause();
  }
  running().guarding = false;
}

}  // namespace tov
