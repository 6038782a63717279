/*
 * A locked buffer of messages that the receiver empties by swapping in its own, so the lock is
 * held briefly however many messages wait.
 */
#include "runner/running/result_channel.hpp"

#include <utility>

namespace tov {

ResultChannel::ResultChannel(std::size_t pending) { messages_.reserve(pending); }

void ResultChannel::send(Message message) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
    // The first send clears the flag, so later ones skip the notification until the receiver waits
    // again.
    wake = std::exchange(receiver_waiting_, false);
  }
  if (wake) arrived_.notify_one();
}

void ResultChannel::note(Message message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
}

void ResultChannel::receive(std::vector<Message>& into,
                            std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  while (messages_.empty()) {
    receiver_waiting_ = true;
    if (!deadline) {
      arrived_.wait(lock);
    } else if (arrived_.wait_until(lock, *deadline) == std::cv_status::timeout) {
      receiver_waiting_ = false;
      // A note wakes nobody, so messages may be waiting although the time ran out; they are then
      // taken as usual.
      if (messages_.empty()) return;
    }
  }
  receiver_waiting_ = false;
  // The emptied buffer keeps its room for the workers' next sends.
  into.swap(messages_);
}

}  // namespace tov
