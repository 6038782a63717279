#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "process/named_thread.hpp"
#include "runner/running/check_starter.hpp"
#include "runner/running/claim_queue.hpp"
#include "runner/running/replacement_threads.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// Checks on a fixed set of named worker threads, as many as the thread
// count, each renamed to the check it runs. The capture, failure state and
// exit guard of each check are its own, as on a thread of its own; what a
// check leaves in thread_local variables stays on its worker. Workers have
// dozens of checks waiting each, so that a worker finds its next check
// queued instead of waiting for the runner to wake and hand it over, and
// the runner is woken for many results at once: a wake-up costs more than a
// trivial check.
class WorkerPool final : public CheckStarter {
 public:
  // `one_at_a_time`: the runner reports each start, and hands over one
  // check at a time. No more workers start than the `selected` checks.
  WorkerPool(const RunPlan& plan, std::size_t selected, std::shared_ptr<ResultChannel> channel,
             bool one_at_a_time);
  // Workers never stopped are let go, not waited for: a run that ends early
  // on an error must not wait for a check that may never return.
  ~WorkerPool() override;

  std::size_t window() const override { return window_; }
  std::optional<CompletedCheck> hand_over(const SelectedCheck& check, std::size_t index,
                                          bool runs) override;
  void finish() override;

  struct Shared {
    Shared(std::size_t stack, std::shared_ptr<ResultChannel> results, bool note_starts)
        : stack_size(stack), channel(results), queue(results, note_starts) {}

    const std::size_t stack_size;
    const std::shared_ptr<ResultChannel> channel;
    ClaimQueue queue;
    ReplacementThreads replacements;
  };

 private:
  const std::size_t worker_count_;
  const std::size_t window_;
  const bool capture_;
  std::shared_ptr<Shared> shared_;
  std::vector<NamedThread> workers_;
};

}  // namespace tov
