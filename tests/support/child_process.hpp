#pragma once

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tov::testing {

// Where the child's standard output goes.
enum class OutputTarget {
  Pipe,        // read back into ChildResult::out
  Closed,      // closed before the child starts
  ClosedPipe,  // a pipe whose reading end is already closed
  Full,        // /dev/full: every write fails with ENOSPC
  Terminal,    // a pseudo-terminal in raw mode, read back into out
};

struct ChildRun {
  std::vector<std::string> arguments;  // after argument 0
  // The child's whole environment: nothing of the test's own leaks in.
  std::map<std::string, std::string> environment;
  OutputTarget output = OutputTarget::Pipe;
  std::optional<std::string> argument0;  // default: the program's path
  // Where the child runs; default: the test's own working directory.
  std::optional<std::string> working_directory;
  bool no_arguments_at_all = false;      // argc == 0
  // Killed (SIGKILL), with every process it started, when still running
  // after this long; what it wrote by then is kept.
  std::optional<std::chrono::milliseconds> kill_after;
  // Sent `signal` from outside once, if still running: `after` the start,
  // or, with `once_written`, `after` standard output first holds each of
  // those texts, or, with `when`, once `when` holds (asked every 10 ms), so
  // that the moment does not hang on the machine's speed.
  struct Signal {
    int signal;
    std::chrono::milliseconds after{0};
    std::vector<std::string> once_written;
    std::function<bool()> when;
  };
  std::optional<Signal> send_signal;
  // Resource limits (RLIMIT_AS, RLIMIT_FSIZE, ...) set in the child before exec.
  std::vector<std::pair<int, rlim_t>> limits;
  // Soft limits alone, the hard ones left as they are: what a limit's signal
  // (SIGXCPU) needs, since reaching a hard limit kills at once.
  std::vector<std::pair<int, rlim_t>> soft_limits;
  // Runs on this many of the test's processors, the lowest numbered, as on
  // a machine that has that many.
  std::optional<int> processors;
  // The writing end of the output pipe left non-blocking, and the reader
  // slow to start: the child finds the pipe full.
  bool non_blocking_output = false;
  std::chrono::milliseconds read_delay{0};
};

struct ChildResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::chrono::milliseconds elapsed{0};  // from start to end
  long max_rss_kilobytes = 0;  // the largest resident set of the child or one it waited for
};

ChildResult run_child(const std::string& program, const ChildRun& run);

// Replaces what varies from run to run: OS thread ids in failure reports
// ("(12345) panicked" -> "(<tid>) panicked") and elapsed seconds
// ("finished in 0.01s" -> "finished in <time>s").
std::string normalised(const std::string& report);

}  // namespace tov::testing
