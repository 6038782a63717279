#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "runner/running/check_progress.hpp"
#include "runner/running/check_thread.hpp"
#include "runner/running/result_channel.hpp"

namespace tov {

// The scheduler's end of a channel that threads running checks send to:
// what arrived is told to the run's progress, message by message.
class ResultInbox {
 public:
  // Room for `pending` messages at once, in the channel and here alike: the
  // two buffers are swapped.
  explicit ResultInbox(std::size_t pending)
      : channel_(std::make_shared<ResultChannel>(pending)) {
    arrived_.reserve(pending);
  }

  // Room for what may wait at once, a start and a result per check in
  // flight, so that a check's thread seldom allocates to send: up to 64 a
  // thread, which reused workers and launchers have queued.
  static std::size_t room_for(std::size_t thread_count, std::size_t selected) {
    constexpr std::size_t in_flight_per_thread = 64;
    const std::size_t threads = std::min(thread_count, SIZE_MAX / (2 * in_flight_per_thread));
    return 2 * std::min(selected, threads * in_flight_per_thread);
  }

  const std::shared_ptr<ResultChannel>& channel() const { return channel_; }

  // Waits for messages until `deadline` (without limit when there is none)
  // and tells them, calling `after_result` with each result's index once it
  // is told; raises the run's failure for a thread the system refused.
  template <typename AfterResult>
  void receive(std::optional<std::chrono::steady_clock::time_point> deadline,
               CheckProgress& progress, AfterResult&& after_result) {
    channel_->receive(arrived_, deadline);
    // Emptied even when telling raises, so that the next receive has room.
    const Emptied emptied{arrived_};
    for (ResultChannel::Message& message : arrived_) {
      const std::size_t index = message.selection_index;
      if (const auto* began = std::get_if<CheckBegan>(&message.what)) {
        progress.began(index, began->at, began->runs);
      } else if (auto* completed = std::get_if<CompletedCheck>(&message.what)) {
        progress.ended(index, std::move(*completed));
        after_result(index);
      } else {
        raise_start_failure(std::get<StartRefused>(message.what).error);
      }
    }
  }
  void receive(std::optional<std::chrono::steady_clock::time_point> deadline,
               CheckProgress& progress) {
    receive(deadline, progress, [](std::size_t) {});
  }

 private:
  struct Emptied {
    std::vector<ResultChannel::Message>& messages;
    ~Emptied() { messages.clear(); }
  };

  const std::shared_ptr<ResultChannel> channel_;
  std::vector<ResultChannel::Message> arrived_;
};

}  // namespace tov
