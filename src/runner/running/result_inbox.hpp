#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "runner/running/check_strategy.hpp"
#include "runner/running/result_channel.hpp"

namespace tov {

// The scheduler's end of a channel that threads running checks send to:
// what arrived is told to the scheduler's progress, message by message.
class ResultInbox {
 public:
  // Room for `pending` messages at once, in the channel and here alike: the
  // two buffers are swapped.
  explicit ResultInbox(std::size_t pending);

  const std::shared_ptr<ResultChannel>& channel() const { return channel_; }

  // Waits for messages until `deadline` (without limit when there is none)
  // and tells them; raises the run's failure for a thread the system
  // refused.
  void receive(std::optional<std::chrono::steady_clock::time_point> deadline,
               CheckProgress& progress);

 private:
  const std::shared_ptr<ResultChannel> channel_;
  std::vector<ResultChannel::Message> arrived_;
};

}  // namespace tov
