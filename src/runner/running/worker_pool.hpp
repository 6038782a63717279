#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "process/named_thread.hpp"
#include "runner/results/check_result.hpp"
#include "runner/running/result_channel.hpp"

namespace tov {

// Runs checks on a fixed set of named worker threads, each renamed to the
// check it runs, sending every result to the channel. The capture, failure
// state and exit guard of each check are its own, as on a thread of its own;
// what a check leaves in thread_local variables stays on its worker.
class WorkerPool {
 public:
  // Ready for `checks` checks, numbered by their place in the selection.
  WorkerPool(std::shared_ptr<ResultChannel> channel, std::size_t checks, std::size_t stack_size,
             bool capture);
  // Workers never stopped are detached, not waited for: a run that ends
  // early on an error must not wait for a check that may never return.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Hands `check` to the next idle worker, starting one more while fewer
  // than `workers` run. Returns the system's error when no worker could be
  // started and none runs; the check is then not taken.
  Expected<void, std::error_code> run(const SelectedCheck& check, std::size_t index,
                                      std::size_t workers);
  // When a worker took the check at `index`; nothing while it waits for one.
  std::optional<std::chrono::steady_clock::time_point> started_at(std::size_t index) const;
  // Lets each worker end once no check waits, and joins it.
  void stop();

  struct Queue;

 private:

  std::shared_ptr<Queue> queue_;
  std::shared_ptr<ResultChannel> channel_;
  std::size_t stack_size_;
  bool capture_;
  std::vector<NamedThread> workers_;
};

}  // namespace tov
