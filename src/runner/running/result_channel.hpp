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

// A check's thread began at `at`, started by a launcher (see CheckLaunchers).
struct CheckThreadStarted {
  std::chrono::steady_clock::time_point at;
};

// A check's thread could not be started, for another reason than a lack of
// resources: the run fails.
struct CheckThreadRefused {
  std::error_code error;
};

// Carries results, and launchers' word of what they started, from other
// threads to the runner thread, in arrival order. The runner is woken at
// most once per result, and only while it waits; it takes every message
// waiting at once.
class ResultChannel {
 public:
  struct Message {
    std::size_t selection_index;  // the check's place among the selected checks
    std::variant<CompletedCheck, CheckThreadStarted, CheckThreadRefused> what;
  };

  // Room for `pending` messages before a send allocates, which would tie
  // the sending thread to a heap arena of its own.
  explicit ResultChannel(std::size_t pending);

  // Adds `message`, waking the runner if it waits.
  void send(Message message);
  // Adds `message` for the runner to take when it next looks: word that a
  // check started needs no report before its result.
  void note(Message message);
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
