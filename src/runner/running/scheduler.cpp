#include "runner/running/scheduler.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <memory>

#include "runner/running/check_strategy.hpp"
#include "runner/running/choose_strategy.hpp"

namespace tov {
namespace {

using Clock = std::chrono::steady_clock;

// The one loop: start what may start, write what is held, wait, hear what
// began and ended, warn at deadlines, end what ran out of time. What the
// reports say is held until the runner starts a check or waits, so that
// results that arrived together, and one at a time a result and the next
// check's start, go out in one write. How the checks run is the strategy's
// alone.
class Scheduler {
 public:
  Scheduler(const std::vector<SelectedCheck>& selected, const RunPlan& plan, EventSink& events,
            RunTally& tally)
      : selected_(selected),
        long_running_after_(plan.long_running_after),
        strategy_(choose_check_strategy(plan, selected.size())),
        one_at_a_time_(strategy_->at_once() == 1),
        time_limit_(strategy_->time_limit()),
        stop_at_first_failure_(plan.stop_at_first_failure),
        tally_(tally),
        progress_(selected, one_at_a_time_, events, tally) {}

  void run() {
    while (progress_.results() < last_to_run()) {
      while (may_start_next() && strategy_->takes(selected_[next_], in_flight())) {
        const std::size_t index = next_++;
        strategy_->start(selected_[index], index, progress_);
      }
      progress_.write_reports();
      if (progress_.results() == last_to_run()) break;
      const std::size_t told = progress_.told();
      strategy_->wait(earliest_deadline(), progress_);
      if (progress_.told() == told) act_on_deadlines();
    }
    if (stopped()) tally_.leave_out(selected_.size() - next_);
    progress_.release();
    strategy_->close();
  }

 private:
  std::size_t in_flight() const { return next_ - progress_.results(); }

  // A failure heard stops the run when the plan says so: what started
  // finishes, nothing more starts.
  bool stopped() const { return stop_at_first_failure_ && tally_.failed != 0; }
  std::size_t last_to_run() const { return stopped() ? next_ : selected_.size(); }

  // When a failure is to stop the run, no check is handed over before a
  // thread is free for it: one queued with a strategy's threads could start
  // after the failure, before the runner hears of it.
  bool may_start_next() const {
    if (next_ == selected_.size() || stopped()) return false;
    return !stop_at_first_failure_ || in_flight() < strategy_->at_once();
  }

  // One at a time, the check's line is open until its result: no warning;
  // a time limit holds all the same.
  std::optional<Clock::time_point> earliest_deadline() const {
    std::optional<Clock::time_point> earliest;
    const auto sooner = [&earliest](Clock::time_point due) {
      if (!earliest || due < *earliest) earliest = due;
    };
    const auto& running = progress_.running();
    if (time_limit_) {
      for (const auto& each : running) {
        if (!each.ended) sooner(each.at + *time_limit_);
      }
    }
    if (one_at_a_time_) return earliest;
    for (const auto& each : running) {
      if (!each.warned) sooner(each.at + long_running_after_);
    }
    // A check started and not begun is looked at again a whole warning
    // time from now, by when it has begun or still waits.
    if (next_ - progress_.results() > running.size()) {
      sooner(Clock::now() + long_running_after_);
    }
    return earliest;
  }

  // A check running past its time is warned about (with more than one
  // thread), and one past its time limit is ended.
  void act_on_deadlines() {
    const auto now = Clock::now();
    for (auto& each : progress_.running()) {
      if (time_limit_ && !each.ended && each.at + *time_limit_ <= now) {
        each.ended = true;
        strategy_->end(each.index);
      }
      if (one_at_a_time_ || each.warned || each.at + long_running_after_ > now) continue;
      each.warned = true;
      progress_.warn_running_long(each, long_running_after_);
    }
  }

  const std::vector<SelectedCheck>& selected_;
  const std::chrono::seconds long_running_after_;
  const std::unique_ptr<CheckStrategy> strategy_;
  const bool one_at_a_time_;
  const std::optional<std::chrono::nanoseconds> time_limit_;
  const bool stop_at_first_failure_;
  RunTally& tally_;
  CheckProgress progress_;
  std::size_t next_ = 0;  // the next check to start
};

}  // namespace

void schedule_checks(const std::vector<SelectedCheck>& selected, const RunPlan& plan,
                     EventSink& events, RunTally& tally) {
  Scheduler(selected, plan, events, tally).run();
}

}  // namespace tov
