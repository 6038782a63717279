#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "runner/results/check_result.hpp"

namespace tov {

// Carries results from workers to the runner thread, in arrival order.
class ResultChannel {
 public:
  struct Message {
    std::size_t selection_index;  // the check's place among the selected checks
    CompletedCheck completed;
  };

  void send(Message message);
  // The next message, or nothing once `deadline` has passed without one.
  std::optional<Message> receive_until(std::chrono::steady_clock::time_point deadline);
  Message receive();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Message> messages_;
};

}  // namespace tov
