#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "runner/results/check_result.hpp"

namespace tov {

// A check began at `at`: the thread that runs it, or starts its thread
// next, took it then. Its time limits count from here. An ignored check
// (`runs` false) only passes through, its result to follow.
struct CheckBegan {
  std::chrono::steady_clock::time_point at;
  bool runs = true;
};

// No thread could be made to run a check, for another reason than a lack of
// resources: the run fails.
struct StartRefused {
  std::error_code error;
};

// Carries starts and results from the threads that run checks to the
// runner's thread, in arrival order. The runner is woken at most once per
// result, and only while it waits; it takes every message waiting at once.
class ResultChannel {
 public:
  struct Message {
    std::size_t selection_index;  // the check's place among the selected checks
    std::variant<CompletedCheck, CheckBegan, StartRefused> what;
  };

  // Room for `pending` messages before a send allocates, which would tie
  // the sending thread to a heap arena of its own.
  explicit ResultChannel(std::size_t pending);

  // Adds `message`, waking the runner if it waits.
  void send(Message message);
  // Adds `message` for the runner to take when it next looks: word that a
  // check began needs no report before its result.
  void note(Message message);
  // Moves every waiting message into `into` (which must be empty), waiting
  // for one until `deadline`, or without limit when there is none; `into`
  // stays empty once the deadline passed without one.
  void receive(std::vector<Message>& into,
               std::optional<std::chrono::steady_clock::time_point> deadline);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool receiver_waiting_ = false;
  std::vector<Message> messages_;
};

}  // namespace tov
