#include "runner/running/scheduler.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <variant>

#include "runner/running/check_in_child.hpp"
#include "runner/running/chosen_starter.hpp"
#include "runner/running/check_thread.hpp"
#include "runner/running/result_channel.hpp"
#include "runner/running/running_checks.hpp"

namespace tov {
namespace {

using Clock = std::chrono::steady_clock;

template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Clang before 17 deduces no aggregate's arguments by itself.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Room in the channel for what may wait there at once (a start and a result
// per check in flight), so that a check's thread seldom allocates to send.
// Checks in child processes have their results sent by the runner's thread,
// one per child at once: more room would be pages that every fork copies.
std::size_t channel_room(const RunPlan& plan, std::size_t selected) {
  if (plan.isolate_checks) return std::min(selected, plan.thread_count);
  constexpr std::size_t in_flight_per_thread = 64;
  const std::size_t threads = std::min(plan.thread_count, SIZE_MAX / (2 * in_flight_per_thread));
  return 2 * std::min(selected, threads * in_flight_per_thread);
}

// The one loop: hand over what may start, write what is held, wait, take
// the messages (began, finished, refused), warn at deadlines. What the
// reports say is held until the runner hands a check over or waits, so that
// results that arrived together, and one at a time a result and the next
// check's start, go out in one write.
class Scheduler {
 public:
  Scheduler(const std::vector<SelectedCheck>& selected, bool run_checks, const RunPlan& plan,
            EventSink& events, RunTally& tally)
      : selected_(selected),
        run_checks_(run_checks),
        plan_(plan),
        events_(events),
        tally_(tally),
        room_(channel_room(plan, selected.size())),
        channel_(std::make_shared<ResultChannel>(room_)),
        chosen_(choose_check_starter(plan, selected.size(), channel_)),
        start_reported_(selected.size(), false) {}

  void run() {
    CheckStarter& starter = *chosen_.starter;
    // Swapped with the channel's buffer, so it needs the same room.
    std::vector<ResultChannel::Message> arrived;
    arrived.reserve(room_);
    events_.hold();
    while (results_ < selected_.size()) {
      while (next_ < selected_.size() && next_ - results_ < starter.window() &&
             !waits_for_the_others(next_)) {
        hand_over(starter);
      }
      write_reports();
      if (results_ == selected_.size()) break;
      starter.before_waiting();
      wait(starter, arrived);
      if (arrived.empty()) act_on_deadlines();
      for (ResultChannel::Message& message : arrived) take(starter, message);
      arrived.clear();
    }
    events_.release();
    starter.finish();
  }

 private:
  struct Began {
    std::size_t index;  // the check's place among the selected
    Clock::time_point at;
    bool warned = false;
    bool ended = false;  // for running out of time
  };

  bool one_at_a_time() const { return chosen_.one_at_a_time; }

  bool runs(const SelectedCheck& check) const { return run_checks_ && !check.ignore; }

  // A check expected to end its process, in a run whose checks run in the
  // runner's process, runs in a child of its own forked by this thread once
  // no other check runs: a fork copies only the forking thread, and a lock
  // another check's thread held then would be held in the child for good.
  bool alone_in_a_child(const SelectedCheck& check) const {
    return !chosen_.isolated && runs(check) && ends_its_process(check);
  }

  bool waits_for_the_others(std::size_t index) const {
    return alone_in_a_child(selected_[index]) && next_ > results_;
  }

  // Time limits are kept where a running check can be ended.
  std::optional<std::chrono::nanoseconds> time_limit() const {
    return chosen_.starter->ends_checks() ? plan_.time_limit : std::nullopt;
  }

  // Writes what was held, and holds what follows.
  void write_reports() {
    events_.release();
    events_.hold();
  }

  void hand_over(CheckStarter& starter) {
    const std::size_t index = next_++;
    const SelectedCheck& check = selected_[index];
    const bool runs = this->runs(check);
    if (alone_in_a_child(check)) {
      report_start(index, true);
      write_reports();
      finish(starter, index, [&] {
        // Named in the exit guard and the termination notice as it runs.
        const RunningCheck running(check.descriptor->name);
        return run_check_in_child(check, plan_.capture, plan_.time_limit);
      }());
      return;
    }
    if (chosen_.scheduler_reports_starts) {
      report_start(index, runs);
      write_reports();
      if (runs) began_.push_back({index, Clock::now()});
    }
    if (auto completed = starter.hand_over(check, index, runs)) {
      finish(starter, index, std::move(*completed));
    }
  }

  void report_start(std::size_t index, bool runs) {
    start_reported_[index] = true;
    events_.report(CheckStarted{selected_[index], one_at_a_time(), runs});
  }

  // Results a moment apart are taken together when the starter gathers
  // them; a check that began while this thread slept has its deadline a
  // warning's time after that: one from now comes no later.
  void wait(CheckStarter& starter, std::vector<ResultChannel::Message>& arrived) {
    std::optional<Clock::time_point> deadline = earliest_deadline();
    if (starter.wait_for_results(deadline)) {
      channel_->take(arrived);
      return;
    }
    if (const auto gathering = starter.gathering(); gathering.count() > 0) {
      const auto now = Clock::now();
      deadline = std::min(deadline.value_or(Clock::time_point::max()),
                          now + plan_.long_running_after);
      std::this_thread::sleep_until(std::min(now + gathering, *deadline));
    }
    channel_->receive(arrived, deadline);
  }

  void take(CheckStarter& starter, ResultChannel::Message& message) {
    std::visit(Overloaded{[&](const CheckBegan& began) {
                            report_start(message.selection_index, true);
                            began_.push_back({message.selection_index, began.at});
                          },
                          [&](CompletedCheck& completed) {
                            finish(starter, message.selection_index, std::move(completed));
                          },
                          [&](const StartRefused& refused) { raise_start_failure(refused.error); }},
               message.what);
  }

  // The tally takes the check's captured output once it is reported: a copy
  // of a large one would be as large again.
  void finish(CheckStarter& starter, std::size_t index, CompletedCheck&& completed) {
    // An ignored check passed on by the starter had no start of its own.
    if (!start_reported_[index]) report_start(index, false);
    ++results_;
    const auto began = std::find_if(began_.begin(), began_.end(),
                                    [&](const Began& each) { return each.index == index; });
    if (began != began_.end()) began_.erase(began);
    events_.report(
        CheckFinished{completed, tally_.reported() + 1, tally_.selected, one_at_a_time()});
    tally_.record(std::move(completed));
    starter.finished(index, [this] { write_reports(); });
  }

  // One at a time, the check's line is open until its result: no warning;
  // a time limit holds all the same.
  std::optional<Clock::time_point> earliest_deadline() const {
    std::optional<Clock::time_point> earliest;
    const auto sooner = [&earliest](Clock::time_point due) {
      if (!earliest || due < *earliest) earliest = due;
    };
    if (const auto limit = time_limit()) {
      for (const Began& each : began_) {
        if (!each.ended) sooner(each.at + *limit);
      }
    }
    if (one_at_a_time()) return earliest;
    for (const Began& each : began_) {
      if (!each.warned) sooner(each.at + plan_.long_running_after);
    }
    // A check handed over and not begun is looked at again a whole warning
    // time from now, by when it has begun or still waits.
    if (next_ - results_ > began_.size()) sooner(Clock::now() + plan_.long_running_after);
    return earliest;
  }

  // A check running past its time is warned about (with more than one
  // thread), and one past its time limit is ended.
  void act_on_deadlines() {
    const auto now = Clock::now();
    const auto limit = time_limit();
    for (Began& each : began_) {
      if (limit && !each.ended && each.at + *limit <= now) {
        each.ended = true;
        chosen_.starter->end(each.index);
      }
      if (one_at_a_time() || each.warned || each.at + plan_.long_running_after > now) continue;
      each.warned = true;
      events_.report(CheckRunningLong{selected_[each.index], plan_.long_running_after});
    }
  }

  const std::vector<SelectedCheck>& selected_;
  const bool run_checks_;
  const RunPlan& plan_;
  EventSink& events_;
  RunTally& tally_;
  const std::size_t room_;
  const std::shared_ptr<ResultChannel> channel_;
  ChosenStarter chosen_;
  std::vector<bool> start_reported_;
  // Checks that began and have no result yet, in the order they began,
  // which warnings keep; at most the thread count, so a search is short.
  std::vector<Began> began_;
  std::size_t next_ = 0;     // the next check to hand over
  std::size_t results_ = 0;  // checks with a result
};

}  // namespace

void schedule_checks(const std::vector<SelectedCheck>& selected, bool run_checks,
                     const RunPlan& plan, EventSink& events, RunTally& tally) {
  Scheduler(selected, run_checks, plan, events, tally).run();
}

}  // namespace tov
