#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "runner/running/check_invocation.hpp"
#include "runner/running/result_channel.hpp"
#include "runner/selection/selection.hpp"

namespace tov {

// The checks handed over to threads that take them in turn (launchers,
// reused workers), in list order. A check is claimed under the queue's
// lock, where its start is noted on the channel (an ignored check's result
// sent next), so that the runner hears of the starts in list order
// whichever thread takes a check first.
class ClaimQueue {
 public:
  struct Claimed {
    SelectedCheck check;
    std::size_t index;
    CheckSetting setting;  // empty: the taker prepares it
  };

  // With `note_starts` off the runner reported each start itself.
  ClaimQueue(std::shared_ptr<ResultChannel> channel, bool note_starts)
      : channel_(std::move(channel)), note_starts_(note_starts) {}

  void add(Claimed claimed, bool runs);
  // The next check to run, waiting for one; nothing once closed.
  std::optional<Claimed> claim();
  // No check is taken any more: the run has every result, or ends early.
  void close();

 private:
  struct Waiting {
    Claimed claimed;
    bool runs;
  };

  const std::shared_ptr<ResultChannel> channel_;
  const bool note_starts_;
  std::mutex mutex_;
  std::condition_variable added_;
  std::deque<Waiting> waiting_;
  bool closed_ = false;
};

}  // namespace tov
