#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "process/named_thread.hpp"
#include "runner/running/check_strategy.hpp"
#include "runner/running/claim_queue.hpp"
#include "runner/running/replacement_threads.hpp"
#include "runner/running/result_inbox.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// Checks on a fixed set of named worker threads, as many as the thread
// count, each renamed to the check it runs. The capture, failure state and
// exit guard of each check are its own, as on a thread of its own; what a
// check leaves in thread_local variables stays on its worker. Workers have
// dozens of checks waiting each, so that a worker finds its next check
// queued instead of waiting for the runner to wake and hand it over, and
// the runner is woken for many results at once: a wake-up costs more than a
// trivial check. One at a time, each check is handed over alone, its start
// told as it is. When no worker can be had, a check runs on the runner's
// thread.
class WorkerPool final : public CheckStrategy {
 public:
  // No more workers start than the `selected` checks.
  WorkerPool(const RunPlan& plan, std::size_t selected);
  // Workers never stopped are let go, not waited for: a run that ends early
  // on an error must not wait for a check that may never return.
  ~WorkerPool() override;

  std::size_t at_once() const override { return thread_count_; }
  bool takes(const SelectedCheck& check, std::size_t in_flight) override;
  void start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) override;
  void wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) override;
  std::optional<std::chrono::nanoseconds> time_limit() const override { return std::nullopt; }
  void end(std::size_t index) override { (void)index; }
  void close() override;

  struct Shared {
    Shared(std::size_t stack, std::shared_ptr<ResultChannel> results, bool note_starts)
        : stack_size(stack), channel(results), queue(results, note_starts) {}

    const std::size_t stack_size;
    const std::shared_ptr<ResultChannel> channel;
    ClaimQueue queue;
    ReplacementThreads replacements;
  };

 private:
  bool one_at_a_time() const { return window_ == 1; }

  const std::size_t thread_count_;
  const std::size_t worker_count_;
  const std::size_t window_;  // checks handed over and not yet ended
  const bool capture_;
  ResultInbox inbox_;
  std::shared_ptr<Shared> shared_;
  std::vector<NamedThread> workers_;
};

}  // namespace tov
