#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "process/named_thread.hpp"
#include "process/processor_hold.hpp"
#include "runner/running/check_starter.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// Each check on a thread of its own, started by the runner's thread, at most
// the thread count at once. One at a time, the runner's thread does nothing
// but wait while the check runs, so the check begins on that thread's
// processor, which is free: neither its start nor its end has to wake
// another processor; and the runner waits for the check's thread to end
// rather than being woken by its result too.
class ThreadPerCheck final : public CheckStarter {
 public:
  // `one_at_a_time`: the runner's thread waits beside each check in turn.
  // Room is made for as many threads as run at once: the thread count, or
  // the `selected` checks when they are fewer.
  ThreadPerCheck(const RunPlan& plan, std::size_t selected, std::shared_ptr<ResultChannel> channel,
                 bool one_at_a_time);

  std::size_t window() const override { return thread_count_; }
  std::optional<CompletedCheck> hand_over(const SelectedCheck& check, std::size_t index,
                                          bool runs) override;
  void before_waiting() override;
  void finished(std::size_t index, const std::function<void()>& before_blocking) override;
  void finish() override;

 private:
  struct CheckThread {
    std::size_t index;
    std::optional<NamedThread> thread;  // none once joined
  };

  void hold_processor_while_waiting();

  const std::size_t thread_count_;
  const bool one_at_a_time_;
  const std::size_t stack_size_;
  const bool capture_;
  // Threads share the channel, so one still running when a run ends early
  // on an error has somewhere to send its result.
  const std::shared_ptr<ResultChannel> channel_;
  std::optional<ProcessorHold> hold_;  // one at a time, while this thread waits beside the check
  std::vector<CheckThread> running_;   // at most the thread count, so a search is short
  std::deque<NamedThread> ending_;     // sent their result, maybe not ended yet
};

}  // namespace tov
