#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "runner/results/check_result.hpp"

namespace tov {

// Carries results from workers to the runner thread, in arrival order. The
// runner is woken at most once per result, and only while it waits; the
// runner takes every result waiting at once.
class ResultChannel {
 public:
  struct Message {
    std::size_t selection_index;  // the check's place among the selected checks
    CompletedCheck completed;
  };

  // Room for `pending` results before a worker's send allocates, which would
  // tie that worker to a heap arena of its own.
  explicit ResultChannel(std::size_t pending);

  void send(Message message);
  // Moves every waiting message into `into` (which must be empty), waiting
  // for one until `deadline`, or without limit when there is none; `into`
  // stays empty once the deadline passed without one.
  void receive(std::vector<Message>& into,
               std::optional<std::chrono::steady_clock::time_point> deadline);
  // Moves every waiting message into `into` (which must be empty), without
  // waiting.
  void take(std::vector<Message>& into);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool receiver_waiting_ = false;
  std::vector<Message> messages_;
};

}  // namespace tov
