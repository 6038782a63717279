/*
 * A locked queue that gives each check to one taker and settles ignored checks on the way, without
 * returning them.
 */
#include "runner/running/claim_queue.hpp"

#include <chrono>
#include <utility>

namespace tov {

void ClaimQueue::add(Claimed claimed, bool runs) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back({std::move(claimed), runs});
  }
  added_.notify_one();
}

std::optional<ClaimQueue::Claimed> ClaimQueue::claim() {
  std::unique_lock lock(mutex_);
  for (;;) {
    added_.wait(lock, [this] { return !waiting_.empty() || closed_; });
    // Tested before the queue is looked at, so checks still waiting when it closes are not handed
    // out.
    if (closed_) return std::nullopt;
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    if (note_starts_) {
      channel_->note({next.claimed.index, CheckBegan{std::chrono::steady_clock::now(), next.runs}});
    }
    if (!next.runs) {
      // The result goes out here and the loop looks for another check, so the caller never sees an
      // ignored one.
      channel_->send({next.claimed.index, ignored_result(next.claimed.check)});
      continue;
    }
    return std::move(next.claimed);
  }
}

void ClaimQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  added_.notify_all();
}

}  // namespace tov
