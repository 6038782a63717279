#include "runner/running/scheduler.hpp"

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <variant>

#include "process/named_thread.hpp"
#include "process/raw_output.hpp"
#include "process/stack_overflow.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/running/result_channel.hpp"
#include "tov/check_failure.hpp"

namespace tov {
namespace {

using Clock = std::chrono::steady_clock;

class Scheduler {
 public:
  Scheduler(bool run_checks, const RunPlan& plan, EventSink& events, RunTally& tally)
      : run_checks_(run_checks), plan_(plan), events_(events), tally_(tally) {}

  void run(const std::vector<SelectedCheck>& selected) {
    if (one_at_a_time()) {
      run_one_at_a_time(selected);
    } else {
      run_concurrently(selected);
    }
  }

 private:
  struct Running {
    NamedThread thread;
    SelectedCheck check;
    Clock::time_point deadline;
    bool warned = false;
  };

  bool one_at_a_time() const { return plan_.thread_count == 1; }
  bool runs(const SelectedCheck& check) const { return run_checks_ && !check.ignore; }

  void run_one_at_a_time(const std::vector<SelectedCheck>& selected) {
    for (std::size_t index = 0; index < selected.size(); ++index) {
      events_.report(CheckStarted{selected[index], true, runs(selected[index])});
      if (auto completed = start(selected[index], index)) {
        report(*completed);
      } else {
        finish(channel_->receive());
      }
    }
  }

  void run_concurrently(const std::vector<SelectedCheck>& selected) {
    std::size_t next = 0;
    while (next < selected.size() || !running_.empty()) {
      while (running_.size() < plan_.thread_count && next < selected.size()) {
        events_.report(CheckStarted{selected[next], false, runs(selected[next])});
        if (auto completed = start(selected[next], next)) report(*completed);
        ++next;
      }
      if (running_.empty()) continue;
      const auto deadline = earliest_deadline();
      if (!deadline) {
        finish(channel_->receive());
      } else if (auto message = channel_->receive_until(*deadline)) {
        finish(std::move(*message));
      } else {
        warn_long_running();
      }
    }
  }

  // Starts `check`. Returns its result when that is known at once: it is
  // ignored, or it had to run on this thread for want of another.
  std::optional<CompletedCheck> start(const SelectedCheck& check, std::size_t index) {
    if (!runs(check)) return CompletedCheck{check, {CheckOutcome::Kind::Ignored, {}}, {}};
    // Workers share the channel, so one still running when a run ends early
    // on an error has somewhere to send its result.
    auto started = NamedThread::start(
        std::string(check.descriptor->name), plan_.stack_size,
        [channel = channel_, check, index, capture = plan_.capture] {
          channel->send({index, invoke_check(check, capture)});
        });
    if (auto* error = std::get_if<std::error_code>(&started)) {
      if (error->value() == EAGAIN) {
        // On this thread for want of another, guarded as a worker is.
        const StackOverflowGuard guard;
        return invoke_check(check, plan_.capture);
      }
      raise_failure("failed to spawn thread to run test: " + describe_system_error(*error));
    }
    running_.emplace(index, Running{std::move(std::get<NamedThread>(started)), check,
                                    Clock::now() + plan_.long_running_after});
    return std::nullopt;
  }

  void finish(ResultChannel::Message message) {
    const auto running = running_.find(message.selection_index);
    running->second.thread.join();
    running_.erase(running);
    report(message.completed);
  }

  std::optional<Clock::time_point> earliest_deadline() const {
    std::optional<Clock::time_point> earliest;
    for (const auto& [index, running] : running_) {
      if (!running.warned && (!earliest || running.deadline < *earliest)) {
        earliest = running.deadline;
      }
    }
    return earliest;
  }

  void warn_long_running() {
    const auto now = Clock::now();
    for (auto& [index, running] : running_) {
      if (running.warned || running.deadline > now) continue;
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
  std::shared_ptr<ResultChannel> channel_ = std::make_shared<ResultChannel>();
  std::map<std::size_t, Running> running_;
};

}  // namespace

void schedule_checks(const std::vector<SelectedCheck>& selected, bool run_checks,
                     const RunPlan& plan, EventSink& events, RunTally& tally) {
  Scheduler(run_checks, plan, events, tally).run(selected);
}

}  // namespace tov
