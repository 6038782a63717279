#include "runner/running/scheduler.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "process/first_run_waits.hpp"
#include "process/named_thread.hpp"
#include "process/processor_hold.hpp"
#include "process/processors.hpp"
#include "process/raw_output.hpp"
#include "process/stack_overflow.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/running/hold_placement.hpp"
#include "runner/running/result_channel.hpp"
#include "runner/running/short_checks.hpp"
#include "runner/running/worker_pool.hpp"
#include "tov/check_failure.hpp"

namespace tov {
namespace {

using Clock = std::chrono::steady_clock;

class Scheduler {
 public:
  Scheduler(bool run_checks, const RunPlan& plan, EventSink& events, RunTally& tally,
            std::size_t selected)
      : run_checks_(run_checks),
        plan_(plan),
        events_(events),
        tally_(tally),
        window_(started_at_once(plan)),
        processors_(available_processors()),
        channel_(std::make_shared<ResultChannel>(std::min(window_, selected))) {
    running_.reserve(std::min(window_, selected));
    if (plan.reuse_worker_threads) {
      workers_.emplace(channel_, selected, plan.stack_size, plan.capture);
    }
  }

  // Checks start in order, at most the window at once; one at a time, each
  // start is reported before it runs and its result before the next. What
  // the reports say is held until the runner starts a check or waits, so
  // that results that arrived together, and one at a time a result and the
  // next check's start, go out in one write.
  void run(const std::vector<SelectedCheck>& selected) {
    std::size_t next = 0;
    // Swapped with the channel's buffer, so it needs the same room.
    std::vector<ResultChannel::Message> arrived;
    arrived.reserve(std::min(window_, selected.size()));
    events_.hold();
    while (next < selected.size() || !running_.empty()) {
      while (running_.size() < window_ && next < selected.size()) {
        events_.report(CheckStarted{selected[next], one_at_a_time(), runs(selected[next])});
        write_reports();
        if (auto completed = start(selected[next], next)) report(*completed);
        ++next;
      }
      write_reports();
      if (running_.empty()) continue;
      wait_for_results(arrived);
      if (arrived.empty()) warn_long_running();
      for (ResultChannel::Message& message : arrived) finish(message);
      arrived.clear();
      join_ended_threads();
    }
    events_.release();
    hold_.reset();
    while (!ending_.empty()) join_oldest_ending();
    if (workers_) workers_->stop();
  }

 private:
  struct Running {
    std::size_t index;  // the check's place among the selected
    std::optional<NamedThread> thread;  // none on a reused worker
    SelectedCheck check;
    Clock::time_point started;  // when it was handed over
    bool warned = false;
  };

  // How many checks may be started and not yet finished. Reused workers
  // have dozens of checks waiting each, so that a worker finds its next
  // check queued instead of waiting for this thread to wake and hand it
  // over, and this thread is woken for many results at once: a wake-up
  // costs more than a trivial check.
  static std::size_t started_at_once(const RunPlan& plan) {
    constexpr std::size_t queued_per_worker = 64;
    if (!plan.reuse_worker_threads || plan.thread_count == 1) return plan.thread_count;
    return plan.thread_count > SIZE_MAX / queued_per_worker ? SIZE_MAX
                                                              : plan.thread_count * queued_per_worker;
  }

  // Long enough for a trivial check's thread on a busy machine, short
  // enough that results of other checks are not held up for long.
  static constexpr std::chrono::milliseconds newest_thread_wait{2};

  bool one_at_a_time() const { return plan_.thread_count == 1; }

  bool runs(const SelectedCheck& check) const { return run_checks_ && !check.ignore; }

  // Writes what was held, and holds what follows.
  void write_reports() {
    events_.release();
    events_.hold();
  }

  // This thread stays on one processor while it is to wait for the checks
  // it starts there: one at a time, where it does nothing but wait while the
  // check runs; with more at once, while the checks are so short that waking
  // another processor for each costs more than it saves, and while the
  // processors are busy with other programs (new threads have lately waited
  // long to run), where the OS may queue a new thread behind another program
  // for a whole time slice while this thread waits for it. A hold past its
  // time ends here, and what it got done tells where the next is to be.
  void hold_processor_while_waiting(Clock::time_point now) {
    const bool wanted =
        one_at_a_time() || short_checks_.lately() || first_run_waits().recent(now);
    const bool over = hold_ && placement_.over(hold_->age(now));
    if (hold_ && (!wanted || over)) {
      if (over) {
        placement_.record(hold_->processor(), started_while_held_, hold_->age(now),
                          hold_->processors());
      }
      hold_.reset();
    } else if (!hold_ && wanted) {
      hold_.emplace(now, placement_.next());
      started_while_held_ = 0;
    }
    if (hold_) ++started_while_held_;
  }

  // One at a time, the runner waits for the check's thread to end instead
  // of being woken by its result too: the thread sent it before it ended,
  // and its end wakes the runner anyway, so the thread makes one system
  // call less. With more at once, the same while this thread is held on
  // its processor: a worker wakes the runner only while it waits for
  // results, and the woken runner would take the worker's processor before
  // the worker could end. So the runner waits a while for the newest
  // check's thread, which started beside it, and then takes whatever
  // results came meanwhile; only when none came does it wait for the next.
  void wait_for_results(std::vector<ResultChannel::Message>& arrived) {
    Running& newest = running_.back();
    if (one_at_a_time() && newest.thread) {
      newest.thread->join();
      newest.thread.reset();
    } else if (newest.thread && hold_ && hold_->held()) {
      if (newest.thread->join_until(Clock::now() + newest_thread_wait)) newest.thread.reset();
      channel_->take(arrived);
      if (!arrived.empty()) return;
    }
    channel_->receive(arrived, earliest_deadline());
  }

  // A new thread's long wait for its first run tells of other programs only
  // while this run's own threads (the new one, this one and the checks
  // running) fit on the processors: checks that keep every processor busy
  // make a new thread wait as well. One at a time, the hold does not ask.
  FirstRunWaits* first_run_waits_to_note() const {
    if (one_at_a_time() || running_.size() + 2 > processors_) return nullptr;
    return &first_run_waits();
  }

  // Starts `check`. Returns its result when that is known at once: it is
  // ignored, or it had to run on this thread for want of another.
  std::optional<CompletedCheck> start(const SelectedCheck& check, std::size_t index) {
    if (!runs(check)) return CompletedCheck{check, {CheckOutcome::Kind::Ignored, {}}, {}};
    const auto now = Clock::now();
    std::optional<NamedThread> thread;
    std::optional<std::error_code> error;
    if (workers_) {
      if (const auto taken = workers_->run(check, index, plan_.thread_count); !taken) {
        error = taken.error();
      }
    } else {
      // Workers share the channel, so one still running when a run ends
      // early on an error has somewhere to send its result.
      hold_processor_while_waiting(now);
      auto started = NamedThread::start(
          check.descriptor->name, plan_.stack_size,
          [channel = channel_, check, index, setting = prepare_check(check, plan_.capture)] {
            const auto send = [&](CompletedCheck completed) {
              channel->send({index, std::move(completed)});
            };
            send(invoke_check(check, setting, send));
          },
          hold_ ? &*hold_ : nullptr, first_run_waits_to_note());
      if (started) {
        thread.emplace(std::move(*started));
      } else {
        error = started.error();
      }
    }
    if (error) {
      if (error->value() == EAGAIN) {
        // On this thread for want of another, guarded as a worker is, and
        // on its own processors.
        hold_.reset();
        const StackOverflowGuard guard;
        return invoke_check(check, prepare_check(check, plan_.capture));
      }
      raise_failure("failed to spawn thread to run test: " + describe_system_error(*error));
    }
    running_.push_back({index, std::move(thread), check, now});
    return std::nullopt;
  }

  // The thread that sent a result is left to end on its own (unless one at
  // a time, where it has ended): the result is reported and the next check
  // started without waiting for that.
  void finish(ResultChannel::Message& message) {
    const auto running =
        std::find_if(running_.begin(), running_.end(), [&](const Running& candidate) {
          return candidate.index == message.selection_index;
        });
    if (running->thread) ending_.push_back(std::move(*running->thread));
    short_checks_.record(message.completed.duration);
    running_.erase(running);
    report(message.completed);
  }

  // Joins the threads that have ended, and waits for the oldest while more
  // are ending than checks may run, so that threads never pile up.
  void join_ended_threads() {
    while (!ending_.empty() && ending_.front().try_join()) ending_.pop_front();
    while (ending_.size() > window_) {
      write_reports();
      join_oldest_ending();
    }
  }

  void join_oldest_ending() {
    ending_.front().join();
    ending_.pop_front();
  }

  // When the check at `index` is due a warning. A check waiting for a
  // reused worker is not running: it is looked at again a whole warning
  // time from now, by when it has a start or is still waiting.
  Clock::time_point deadline(const Running& running, Clock::time_point now) const {
    if (!workers_) return running.started + plan_.long_running_after;
    const auto started = workers_->started_at(running.index);
    return (started ? *started : now) + plan_.long_running_after;
  }

  std::optional<Clock::time_point> earliest_deadline() const {
    // One at a time, the check's line is open until its result: no warning.
    if (one_at_a_time()) return std::nullopt;
    const auto now = Clock::now();
    std::optional<Clock::time_point> earliest;
    for (const Running& running : running_) {
      if (running.warned) continue;
      const auto due = deadline(running, now);
      if (!earliest || due < *earliest) earliest = due;
    }
    return earliest;
  }

  void warn_long_running() {
    const auto now = Clock::now();
    for (Running& running : running_) {
      if (running.warned || deadline(running, now) > now) continue;
      running.warned = true;
      events_.report(CheckRunningLong{running.check, plan_.long_running_after});
    }
  }

  void report(const CompletedCheck& completed) {
    tally_.record(completed);
    events_.report(
        CheckFinished{completed, tally_.reported(), tally_.selected, one_at_a_time()});
  }

  bool run_checks_;
  const RunPlan& plan_;
  EventSink& events_;
  RunTally& tally_;
  std::size_t window_;
  std::size_t processors_;
  std::shared_ptr<ResultChannel> channel_;
  std::optional<WorkerPool> workers_;
  std::optional<ProcessorHold> hold_;  // while this thread waits beside what it starts
  std::size_t started_while_held_ = 0;  // checks, in the current hold
  HoldPlacement placement_;
  ShortChecks short_checks_;  // of those run on threads of their own or on workers
  // In the order they started, which warnings keep; at most the window, so
  // a search is short.
  std::vector<Running> running_;
  std::deque<NamedThread> ending_;  // sent their result, maybe not ended yet
};

}  // namespace

void schedule_checks(const std::vector<SelectedCheck>& selected, bool run_checks,
                     const RunPlan& plan, EventSink& events, RunTally& tally) {
  Scheduler(run_checks, plan, events, tally, selected.size()).run(selected);
}

}  // namespace tov
