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
};

}  // namespace tov
