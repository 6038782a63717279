#include "runner/running/scheduler.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "process/named_thread.hpp"
#include "process/processor_hold.hpp"
#include "process/raw_output.hpp"
#include "process/stack_overflow.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/running/check_launchers.hpp"
#include "runner/running/check_thread.hpp"
#include "runner/running/result_channel.hpp"
#include "runner/running/worker_pool.hpp"
#include "tov/check_failure.hpp"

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

class Scheduler {
 public:
  Scheduler(bool run_checks, const RunPlan& plan, EventSink& events, RunTally& tally,
            std::size_t selected)
      : run_checks_(run_checks),
        plan_(plan),
        events_(events),
        tally_(tally),
        window_(started_at_once(plan)),
        channel_(std::make_shared<ResultChannel>(channel_room(plan, window_, selected))) {
    running_.reserve(std::min(window_, selected));
    if (plan.reuse_worker_threads) {
      workers_.emplace(channel_, selected, plan.stack_size, plan.capture);
    }
  }

  // Checks start in order, at most the thread count at once; one at a time,
  // each start is reported before it runs and its result before the next.
  // What the reports say is held until the runner starts a check or waits,
  // so that results that arrived together, and one at a time a result and
  // the next check's start, go out in one write.
  void run(const std::vector<SelectedCheck>& selected) {
    events_.hold();
    if (!run_launched(selected)) run_from_here(selected);
    events_.release();
    hold_.reset();
    while (!ending_.empty()) join_oldest_ending();
    if (workers_) workers_->stop();
  }

 private:
  struct Running {
    std::size_t index;                  // the check's place among the selected
    std::optional<NamedThread> thread;  // none on a reused worker or a launcher's
    SelectedCheck check;
    Clock::time_point started;  // when it was handed over or, by a launcher, started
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

  // Room in the channel for what may wait there at once, so that a check's
  // thread seldom allocates to send: launchers note each start besides the
  // result, and send the results of ignored checks as they pass them.
  static std::size_t channel_room(const RunPlan& plan, std::size_t window, std::size_t selected) {
    const std::size_t room = std::min(window, selected);
    return plan.reuse_worker_threads || room > SIZE_MAX / 4 ? room : room * 4;
  }

  // How long the runner's thread holds its processor before the OS may
  // move it, while it sleeps for one check.
  static constexpr std::chrono::milliseconds hold_renewed_after{100};

  static constexpr std::chrono::milliseconds batch_interval{1};

  bool one_at_a_time() const { return plan_.thread_count == 1; }

  bool runs(const SelectedCheck& check) const { return run_checks_ && !check.ignore; }

  // Writes what was held, and holds what follows.
  void write_reports() {
    events_.release();
    events_.hold();
  }

  // With a thread per check, more threads than one and more checks than
  // threads, launchers start the checks (see CheckLaunchers), and this
  // thread reports what they note, as it arrives. False when no launcher
  // could be started for want of resources: this thread then starts the
  // checks itself.
  bool run_launched(const std::vector<SelectedCheck>& selected) {
    if (one_at_a_time() || workers_ || selected.size() <= plan_.thread_count) return false;
    launchers_.emplace(selected, run_checks_, plan_.stack_size, plan_.capture, channel_);
    if (const auto started = launchers_->start(plan_.thread_count); !started) {
      launchers_.reset();
      if (started.error().value() == EAGAIN) return false;
      raise_spawn_failure(started.error());
    }
    std::vector<ResultChannel::Message> arrived;
    arrived.reserve(channel_room(plan_, window_, selected.size()));
    std::size_t results = 0;
    while (results < selected.size()) {
      write_reports();
      // A check a launcher started while this thread slept has its deadline
      // a warning's time after that start: one from now comes no later.
      const auto now = Clock::now();
      const auto deadline = std::min(earliest_deadline().value_or(Clock::time_point::max()),
                                     now + plan_.long_running_after);
      // Results a moment apart are taken together: waking this thread costs
      // about what a short check does.
      std::this_thread::sleep_until(std::min(now + batch_interval, deadline));
      channel_->take(arrived);
      if (arrived.empty()) channel_->receive(arrived, deadline);
      if (arrived.empty()) warn_long_running();
      for (ResultChannel::Message& message : arrived) {
        std::visit(
            Overloaded{
                [&](CheckThreadStarted& started) {
                  events_.report(CheckStarted{selected[message.selection_index], false, true});
                  running_.push_back({message.selection_index, std::nullopt,
                                      selected[message.selection_index], started.at});
                },
                [&](CompletedCheck& completed) {
                  // An ignored check started no thread.
                  if (!runs(completed.check)) {
                    events_.report(CheckStarted{completed.check, false, false});
                  }
                  ++results;
                  finish(message.selection_index, completed);
                },
                [&](CheckThreadRefused& refused) { raise_spawn_failure(refused.error); }},
            message.what);
      }
      arrived.clear();
    }
    write_reports();
    launchers_->join();
    return true;
  }

  // The checks started by this thread, on threads of their own or reused
  // workers.
  void run_from_here(const std::vector<SelectedCheck>& selected) {
    std::size_t next = 0;
    // Swapped with the channel's buffer, so it needs the same room.
    std::vector<ResultChannel::Message> arrived;
    arrived.reserve(channel_room(plan_, window_, selected.size()));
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
      for (ResultChannel::Message& message : arrived) {
        finish(message.selection_index, std::get<CompletedCheck>(message.what));
      }
      arrived.clear();
      join_ended_threads();
    }
  }

  // One at a time, this thread does nothing but wait while the check runs,
  // so the check begins on this thread's processor, which is free: neither
  // its start nor its end has to wake another processor. The hold is
  // renewed now and then, after this thread slept unheld for one check, so
  // that the OS may move it meanwhile.
  void hold_processor_while_waiting(Clock::time_point now) {
    if (!one_at_a_time()) return;
    if (hold_ && hold_->age(now) >= hold_renewed_after) {
      hold_.reset();
    } else if (!hold_) {
      hold_.emplace(now);
    }
  }

  // One at a time, the runner waits for the check's thread to end instead
  // of being woken by its result too: the thread sent it before it ended,
  // and its end wakes the runner anyway, so the thread makes one system
  // call less.
  void wait_for_results(std::vector<ResultChannel::Message>& arrived) {
    Running& newest = running_.back();
    if (one_at_a_time() && newest.thread) {
      newest.thread->join();
      newest.thread.reset();
    }
    channel_->receive(arrived, earliest_deadline());
  }

  [[noreturn]] static void raise_spawn_failure(std::error_code error) {
    raise_failure("failed to spawn thread to run test: " + describe_system_error(error));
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
      hold_processor_while_waiting(now);
      // Threads share the channel, so one still running when a run ends
      // early on an error has somewhere to send its result.
      auto started = start_check_thread(check, index, plan_.stack_size, plan_.capture, channel_,
                                        hold_ ? &*hold_ : nullptr);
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
      raise_spawn_failure(*error);
    }
    running_.push_back({index, std::move(thread), check, now});
    return std::nullopt;
  }

  // The thread that sent a result is left to end on its own (unless one at
  // a time, where it has ended): the result is reported and the next check
  // started without waiting for that.
  void finish(std::size_t index, const CompletedCheck& completed) {
    const auto running =
        std::find_if(running_.begin(), running_.end(),
                     [&](const Running& candidate) { return candidate.index == index; });
    if (running != running_.end()) {
      if (running->thread) ending_.push_back(std::move(*running->thread));
      running_.erase(running);
    }
    report(completed);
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
    events_.report(CheckFinished{completed, tally_.reported(), tally_.selected, one_at_a_time()});
  }

  bool run_checks_;
  const RunPlan& plan_;
  EventSink& events_;
  RunTally& tally_;
  std::size_t window_;
  std::shared_ptr<ResultChannel> channel_;
  std::optional<WorkerPool> workers_;
  std::optional<CheckLaunchers> launchers_;
  std::optional<ProcessorHold> hold_;  // one at a time, while this thread waits beside the check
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
