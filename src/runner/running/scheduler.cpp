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
class Scheduler final : public CheckProgress {
 public:
  Scheduler(const std::vector<SelectedCheck>& selected, bool run_checks, const RunPlan& plan,
            EventSink& events, RunTally& tally)
      : selected_(selected),
        run_checks_(run_checks),
        long_running_after_(plan.long_running_after),
        events_(events),
        tally_(tally),
        strategy_(choose_check_strategy(plan, selected.size())),
        one_at_a_time_(strategy_->at_once() == 1),
        time_limit_(strategy_->time_limit()),
        start_reported_(selected.size(), false) {}

  void run() {
    events_.hold();
    while (results_ < selected_.size()) {
      while (next_ < selected_.size() &&
             strategy_->takes(selected_[next_], runs(selected_[next_]), next_ - results_)) {
        const std::size_t index = next_++;
        strategy_->start(selected_[index], index, runs(selected_[index]), *this);
      }
      write_reports();
      if (results_ == selected_.size()) break;
      const std::size_t heard = heard_;
      strategy_->wait(earliest_deadline(), *this);
      if (heard_ == heard) act_on_deadlines();
    }
    events_.release();
    strategy_->close();
  }

  void began(std::size_t index, Clock::time_point at, bool runs) override {
    ++heard_;
    report_start(index, runs);
    if (runs) began_.push_back({index, at});
  }

  // The tally takes the check's captured output once it is reported: a copy
  // of a large one would be as large again.
  void ended(std::size_t index, CompletedCheck&& completed) override {
    ++heard_;
    // An ignored check passed on by the strategy had no start of its own.
    if (!start_reported_[index]) report_start(index, false);
    ++results_;
    const auto began = std::find_if(began_.begin(), began_.end(),
                                    [&](const Began& each) { return each.index == index; });
    if (began != began_.end()) began_.erase(began);
    events_.report(
        CheckFinished{completed, tally_.reported() + 1, tally_.selected, one_at_a_time_});
    tally_.record(std::move(completed));
  }

  // Writes what was held, and holds what follows.
  void write_reports() override {
    events_.release();
    events_.hold();
  }

 private:
  struct Began {
    std::size_t index;  // the check's place among the selected
    Clock::time_point at;
    bool warned = false;
    bool ended = false;  // for running out of time
  };

  bool runs(const SelectedCheck& check) const { return run_checks_ && !check.ignore; }

  void report_start(std::size_t index, bool runs) {
    start_reported_[index] = true;
    events_.report(CheckStarted{selected_[index], one_at_a_time_, runs});
  }

  // One at a time, the check's line is open until its result: no warning;
  // a time limit holds all the same.
  std::optional<Clock::time_point> earliest_deadline() const {
    std::optional<Clock::time_point> earliest;
    const auto sooner = [&earliest](Clock::time_point due) {
      if (!earliest || due < *earliest) earliest = due;
    };
    if (time_limit_) {
      for (const Began& each : began_) {
        if (!each.ended) sooner(each.at + *time_limit_);
      }
    }
    if (one_at_a_time_) return earliest;
    for (const Began& each : began_) {
      if (!each.warned) sooner(each.at + long_running_after_);
    }
    // A check started and not begun is looked at again a whole warning
    // time from now, by when it has begun or still waits.
    if (next_ - results_ > began_.size()) sooner(Clock::now() + long_running_after_);
    return earliest;
  }

  // A check running past its time is warned about (with more than one
  // thread), and one past its time limit is ended.
  void act_on_deadlines() {
    const auto now = Clock::now();
    for (Began& each : began_) {
      if (time_limit_ && !each.ended && each.at + *time_limit_ <= now) {
        each.ended = true;
        strategy_->end(each.index);
      }
      if (one_at_a_time_ || each.warned || each.at + long_running_after_ > now) continue;
      each.warned = true;
      events_.report(CheckRunningLong{selected_[each.index], long_running_after_});
    }
  }

  const std::vector<SelectedCheck>& selected_;
  const bool run_checks_;
  const std::chrono::seconds long_running_after_;
  EventSink& events_;
  RunTally& tally_;
  const std::unique_ptr<CheckStrategy> strategy_;
  const bool one_at_a_time_;
  const std::optional<std::chrono::nanoseconds> time_limit_;
  std::vector<bool> start_reported_;
  // Checks that began and have no result yet, in the order they began,
  // which warnings keep; at most the thread count, so a search is short.
  std::vector<Began> began_;
  std::size_t next_ = 0;     // the next check to start
  std::size_t results_ = 0;  // checks with a result
  std::size_t heard_ = 0;    // starts and results told so far
};

}  // namespace

void schedule_checks(const std::vector<SelectedCheck>& selected, bool run_checks,
                     const RunPlan& plan, EventSink& events, RunTally& tally) {
  Scheduler(selected, run_checks, plan, events, tally).run();
}

}  // namespace tov
