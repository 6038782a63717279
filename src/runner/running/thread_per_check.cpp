#include "runner/running/thread_per_check.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "runner/running/check_invocation.hpp"
#include "runner/running/check_thread.hpp"

namespace tov {
namespace {

// How long the runner's thread holds its processor before the OS may move
// it, while it sleeps for one check.
constexpr std::chrono::milliseconds hold_renewed_after{100};


}  // namespace

ThreadPerCheck::ThreadPerCheck(const RunPlan& plan, std::size_t selected)
    : thread_count_(plan.thread_count),
      stack_size_(plan.stack_size),
      capture_(plan.capture),
      inbox_(ResultInbox::room_for(plan.thread_count, selected)) {
  running_.reserve(std::min(thread_count_, selected));
}

bool ThreadPerCheck::takes(const SelectedCheck&, std::size_t in_flight) {
  return in_flight < thread_count_;
}

void ThreadPerCheck::start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) {
  if (!begins_now(check, index, progress)) return;
  hold_processor_while_waiting();
  auto started = start_check_thread(check, index, stack_size_, capture_, inbox_.channel(),
                                    hold_ ? &*hold_ : nullptr);
  if (started) {
    running_.push_back({index, std::move(*started)});
    return;
  }
  if (started.error().value() != EAGAIN) raise_start_failure(started.error());
  // On this thread, and on its own processors.
  hold_.reset();
  progress.ended(index, run_for_want_of_a_thread(check, capture_, true,
                                                 [this, index](CompletedCheck completed) {
                                                   inbox_.channel()->send(
                                                       {index, std::move(completed)});
                                                 }));
}

// The hold is renewed now and then, after this thread slept unheld for one
// check, so that the OS may move it meanwhile.
void ThreadPerCheck::hold_processor_while_waiting() {
  if (!one_at_a_time()) return;
  const auto now = Clock::now();
  if (hold_ && hold_->age(now) >= hold_renewed_after) {
    hold_.reset();
  } else if (!hold_) {
    hold_.emplace();
  }
}

// One at a time the thread sent its result before it ended, and its end
// wakes this thread anyway: waiting for the end spares the check's thread a
// system call.
void ThreadPerCheck::wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) {
  if (one_at_a_time() && !running_.empty() && running_.back().thread) {
    running_.back().thread->join();
    running_.back().thread.reset();
  }
  inbox_.receive(deadline, progress, [&](std::size_t index) { finished(index, progress); });
}

// The thread that sent a result is left to end on its own: the next check
// starts without waiting for that. Ended threads are joined, and the oldest
// waited for while more are ending than checks may run.
void ThreadPerCheck::finished(std::size_t index, CheckProgress& progress) {
  const auto running = std::find_if(running_.begin(), running_.end(),
                                    [&](const CheckThread& each) { return each.index == index; });
  if (running == running_.end()) return;
  if (running->thread) ending_.push_back(std::move(*running->thread));
  running_.erase(running);
  while (!ending_.empty() && ending_.front().try_join()) ending_.pop_front();
  while (ending_.size() > thread_count_) {
    progress.write_reports();
    ending_.front().join();
    ending_.pop_front();
  }
}

void ThreadPerCheck::close() {
  hold_.reset();
  for (NamedThread& thread : ending_) thread.join();
  ending_.clear();
}

}  // namespace tov
