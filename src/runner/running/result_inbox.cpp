/*
 * Takes a batch of messages from the channel and turns each into a call on the run's progress, on
 * the thread that calls receive().
 */
#include "runner/running/result_inbox.hpp"

#include <utility>
#include <variant>

#include "runner/running/check_thread.hpp"

namespace tov {
namespace {

// Gathers the call operators of several lambdas in one object, so that std::visit picks the
// handler by the type the message holds.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Clang before 17 deduces no aggregate's arguments by itself.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

ResultInbox::ResultInbox(std::size_t pending)
    : channel_(std::make_shared<ResultChannel>(pending)) {
  arrived_.reserve(pending);
}

void ResultInbox::receive(std::optional<std::chrono::steady_clock::time_point> deadline,
                          CheckProgress& progress) {
  // The buffer handed over is empty, as the guard below cleared it last time; clearing keeps its
  // capacity, which the swap gives back to the channel.
  channel_->receive(arrived_, deadline);
  // Emptied even when telling raises, so that the next receive has room.
  struct Emptied {
    std::vector<ResultChannel::Message>& messages;
    ~Emptied() { messages.clear(); }
  } emptied{arrived_};
  for (ResultChannel::Message& message : arrived_) {
    const std::size_t index = message.selection_index;
    std::visit(Overloaded{[&](const CheckBegan& began) { progress.began(index, began.at, true); },
                          [&](CompletedCheck& completed) { progress.ended(index, std::move(completed)); },
                          [](const StartRefused& refused) { raise_start_failure(refused.error); }},
               message.what);
  }
}

}  // namespace tov
