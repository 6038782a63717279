#pragma once

#include "tov/language_version.hpp"

#include <chrono>

namespace tov {

// Settings a program may tune but the command line never exposes.
struct RunnerTuning {
  std::chrono::seconds long_running_after{60};  // when a check is warned about
  // Runs the checks on a fixed set of worker threads, as many as the run's
  // thread count, each renamed to the check it runs, instead of a new thread
  // per check. Reports are the same; what a check leaves in thread_local
  // variables may be seen by a later check on the same worker.
  bool reuse_worker_threads = false;
  // Runs each check in a child process of its own, forked from the
  // program, as TOV_TEST_ISOLATION=process does: a check that crashes,
  // exits or hangs fails alone, and everything it writes to its standard
  // output and error is its captured output.
  bool isolate_checks = false;
  // A check in a child process still running after this long is killed,
  // with every process it started, and fails; zero sets no limit.
  // TOV_TEST_TIMEOUT (seconds) sets it too.
  std::chrono::milliseconds time_limit{0};
};

}  // namespace tov
