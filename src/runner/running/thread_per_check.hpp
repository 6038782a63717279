#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "process/named_thread.hpp"
#include "process/processor_hold.hpp"
#include "runner/running/check_strategy.hpp"
#include "runner/running/result_inbox.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// Each check on a thread of its own, started by the runner's thread, at most
// the thread count at once; a check no thread can be had for runs on the
// runner's thread. One at a time, the runner's thread does nothing but wait
// while the check runs, so the check begins on that thread's processor,
// which is free: neither its start nor its end has to wake another
// processor; and the runner waits for the check's thread to end rather than
// being woken by its result too.
class ThreadPerCheck final : public CheckStrategy {
 public:
  // Room is made for as many threads as run at once: the thread count, or
  // the `selected` checks when they are fewer.
  ThreadPerCheck(const RunPlan& plan, std::size_t selected);

  std::size_t at_once() const override { return thread_count_; }
  bool takes(const SelectedCheck& check, std::size_t in_flight) override;
  void start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) override;
  void wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) override;
  std::optional<std::chrono::nanoseconds> time_limit() const override { return std::nullopt; }
  void end(std::size_t index) override { (void)index; }
  void close() override;

 private:
  struct CheckThread {
    std::size_t index;
    std::optional<NamedThread> thread;  // none once joined
  };

  bool one_at_a_time() const { return thread_count_ == 1; }
  void hold_processor_while_waiting();
  void finished(std::size_t index, CheckProgress& progress);

  const std::size_t thread_count_;
  const std::size_t stack_size_;
  const bool capture_;
  // Threads share the channel, so one still running when a run ends early
  // on an error has somewhere to send its result.
  ResultInbox inbox_;
  std::optional<ProcessorHold> hold_;  // one at a time, while this thread waits beside the check
  std::vector<CheckThread> running_;   // at most the thread count, so a search is short
  std::deque<NamedThread> ending_;     // sent their result, maybe not ended yet
};

}  // namespace tov
