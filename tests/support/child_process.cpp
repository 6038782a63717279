/*
 * Runs a program as a child process with its streams, limits and environment set up as asked,
 * collects what it writes and tells how it ended. run_child builds the argument and environment
 * arrays before it forks, sets the child up with plain system calls, then lets drain read both
 * streams to their end and only afterwards waits for the child. Signals due during the run are
 * queued as TimedSignal entries, which drain sends between its reads. normalised works apart from
 * this, on the text of a finished report.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <sched.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace tov::testing {
namespace {

// The message is built from errno, so this must directly follow the call it judges, before another
// call can change errno.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

using Clock = std::chrono::steady_clock;

// A signal comes due in one of three ways: at a fixed time, some time after certain output was
// seen, or when a condition holds.
struct TimedSignal {
  Clock::time_point at;
  int signal;
  bool to_group = false;  // the child and every process it started
  // When not empty, `at` is set `after` from when the output first holds
  // each of these.
  std::vector<std::string> once_written;
  std::chrono::milliseconds after{0};
  std::function<bool()> when;  // instead of `at`, when set
};

// How often a signal's condition is asked.
constexpr std::chrono::milliseconds condition_asked_every{10};

// Reads both descriptors to their end; a terminal's end shows as EIO. Each
// signal is sent to the child once its time has passed.
void drain(int out_fd, int err_fd, std::string& out, std::string& err, pid_t pid,
           std::vector<TimedSignal> signals) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  // Counts the streams still to be read. With standard output closed or sent to /dev/full, out_fd
  // is -1 and only standard error counts.
  int open = (out_fd >= 0) + (err_fd >= 0);
  if (out_fd < 0) fds[0].fd = -1;
  // The loop ends when both streams have ended, which is when every process holding a writing end
  // has let go of it, not when the child itself exits.
  while (open > 0) {
    // With -1 poll waits without limit; each pending signal below lowers this to the shortest time
    // left, so 500 ms and 10 ms give 10.
    int timeout = -1;
    for (auto pending = signals.begin(); pending != signals.end();) {
      if (!pending->once_written.empty()) {
        // The search covers all output gathered so far, so a text split over two reads is still
        // found.
        const bool all_written =
            std::all_of(pending->once_written.begin(), pending->once_written.end(),
                        [&](const std::string& text) { return out.find(text) != std::string::npos; });
        // No timeout is needed for this signal yet: only new output can bring the texts, and that
        // wakes poll by itself.
        if (!all_written) {
          ++pending;
          continue;
        }
        // Emptying the list turns the entry into a plain timed signal, so its time is set once and
        // not pushed back on each round.
        pending->once_written.clear();
        pending->at = Clock::now() + pending->after;
      }
      const auto left =
          pending->when ? (pending->when() ? std::chrono::milliseconds(0) : condition_asked_every)
                        : std::chrono::duration_cast<std::chrono::milliseconds>(pending->at -
                                                                                Clock::now());
      if (left.count() <= 0) {
        // A negative number names the whole process group. The child has not been waited for yet,
        // so its id cannot have passed to another process.
        kill(pending->to_group ? -pid : pid, pending->signal);
        pending = signals.erase(pending);
        continue;
      }
      if (timeout < 0 || left.count() < timeout) timeout = static_cast<int>(left.count());
      ++pending;
    }
    const int ready = poll(fds, 2, timeout);
    if (ready == 0) continue;
    if (ready < 0) {
      if (errno == EINTR) continue;
      check(false, "poll");
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, a hang-up included, since data may still be waiting; poll
      // ignores entries whose descriptor is -1.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        // An interrupted read does not come here: its descriptor stays open and is tried again on
        // the next round.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Replaces every number (digits and dots) that stands between `before` and
// `after` with `replacement`.
std::string replace_numbers(const std::string& text, std::string_view before,
                            std::string_view after, std::string_view replacement) {
  std::string result;
  std::size_t done = 0;
  // `done` marks the end of the text already copied. For "f(2) (71) panicked at " the 2 stays, as
  // the wanted text does not follow it, and the 71 is replaced.
  for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at)) {
    const std::size_t start = at + before.size();
    const std::size_t end = text.find_first_not_of("0123456789.", start);
    at = start;
    if (end == start || end == std::string::npos || text.compare(end, after.size(), after) != 0) {
      continue;
    }
    result.append(text, done, start - done).append(replacement);
    done = end;
  }
  return result.append(text, done);
}

}  // namespace

ChildResult run_child(const std::string& program, const ChildRun& run) {
  int err_pipe[2];
  // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes in the child
  // do not carry the flag and stay open.
  check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");
  int out_pipe[2] = {-1, -1};
  int terminal = -1;
  if (run.output == OutputTarget::Pipe || run.output == OutputTarget::ClosedPipe) {
    check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
    if (run.output == OutputTarget::ClosedPipe) {
      close(out_pipe[0]);
      out_pipe[0] = -1;
    }
    if (run.non_blocking_output) check(fcntl(out_pipe[1], F_SETFL, O_NONBLOCK) == 0, "fcntl");
  }
  int terminal_child = -1;
  if (run.output == OutputTarget::Terminal) {
    check(openpty(&terminal, &terminal_child, nullptr, nullptr, nullptr) == 0, "openpty");
    termios mode{};
    check(tcgetattr(terminal_child, &mode) == 0, "tcgetattr");
    // Outside raw mode the terminal would turn each "\n" written into "\r\n", and the output read
    // back would differ from what the child wrote.
    cfmakeraw(&mode);
    check(tcsetattr(terminal_child, TCSANOW, &mode) == 0, "tcsetattr");
  }

  std::vector<std::string> argument_texts;
  if (!run.no_arguments_at_all) {
    argument_texts.push_back(run.argument0.value_or(program));
    argument_texts.insert(argument_texts.end(), run.arguments.begin(), run.arguments.end());
  }
  std::vector<char*> argv;
  // The pointers lead into the strings above, so that vector must be complete before this and
  // unchanged until execve.
  for (auto& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment_texts;
  for (const auto& [name, value] : run.environment) environment_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& text : environment_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  const auto started = Clock::now();
  const pid_t pid = fork();
  check(pid >= 0, "fork");
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    signal(SIGPIPE, SIG_DFL);
    // A group of its own, so that a kill at the time limit also ends what it
    // forked: a grandchild holding the pipes open would keep the test waiting.
    if (run.output != OutputTarget::Terminal) setpgid(0, 0);
    for (const auto& [resource, limit] : run.limits) {
      const rlimit value{limit, limit};
      // Status 126 tells of a failed set-up and 127 of a failed execve. _exit skips the exit
      // handlers and output buffers copied from the test.
      if (setrlimit(resource, &value) != 0) _exit(126);
    }
    for (const auto& [resource, limit] : run.soft_limits) {
      rlimit value{};
      if (getrlimit(resource, &value) != 0) _exit(126);
      value.rlim_cur = limit;
      if (setrlimit(resource, &value) != 0) _exit(126);
    }
    if (run.processors) {
      cpu_set_t allowed;
      if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
      int kept = 0;
      // Of the allowed processors 2, 3 and 6, a wish for two keeps 2 and 3 and clears 6.
      for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (!CPU_ISSET(processor, &allowed)) continue;
        if (kept < *run.processors) {
          ++kept;
        } else {
          CPU_CLR(processor, &allowed);
        }
      }
      if (sched_setaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
    }
    // This comes before execve, so a relative program path is looked up from the new directory.
    if (run.working_directory && chdir(run.working_directory->c_str()) != 0) _exit(126);
    // Standard input first, so that it cannot take the place of a closed output.
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    // If standard input was closed, open already returned 0, and closing it would undo the step
    // above.
    if (null != 0) close(null);
    dup2(err_pipe[1], 2);
    switch (run.output) {
      case OutputTarget::Pipe:
      case OutputTarget::ClosedPipe:
        dup2(out_pipe[1], 1);
        break;
      case OutputTarget::Closed:
        close(1);
        break;
      case OutputTarget::Full: {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
        close(full);
        break;
      }
      case OutputTarget::Terminal:
        // A new session is needed to take the terminal as the controlling one, and setsid fails
        // for a group leader, hence no setpgid in this mode. The session also brings a group
        // numbered as the child, so the group kill still works.
        setsid();
        ioctl(terminal_child, TIOCSCTTY, 0);
        dup2(terminal_child, 1);
        close(terminal_child);
        break;
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (run.output != OutputTarget::Terminal) setpgid(pid, pid);  // whichever runs first
  // The parent has to give up its own writing ends, or drain would never see the streams end.
  close(err_pipe[1]);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  if (terminal_child >= 0) close(terminal_child);

  ChildResult result;
  std::vector<TimedSignal> signals;
  if (run.kill_after) signals.push_back({started + *run.kill_after, SIGKILL, true});
  if (run.send_signal) {
    signals.push_back({started + run.send_signal->after, run.send_signal->signal, false,
                       run.send_signal->once_written, run.send_signal->after,
                       run.send_signal->when});
  }
  std::this_thread::sleep_for(run.read_delay);
  // out_pipe[0] is -1 for every target that is not read back, so `out` stays empty then. drain
  // closes the descriptors it is given.
  drain(terminal >= 0 ? terminal : out_pipe[0], err_pipe[0], result.out, result.err, pid,
        std::move(signals));
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) check(errno == EINTR, "wait4");
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  result.max_rss_kilobytes = usage.ru_maxrss;
  // Without further options wait4 reports only a child that has ended, so exactly one of these two
  // lines applies.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string normalised(const std::string& report) {
  const std::string without_ids = replace_numbers(report, "(", ") panicked at ", "<tid>");
  return replace_numbers(without_ids, "finished in ", "s", "<time>");
}

}  // namespace tov::testing
