/*
 * Runs a list of checks and reports their results as they arrive. run selects the checks, then
 * drives them one at a time or several at once; start puts each on a worker thread, which sends
 * its CompletedCheck through channel_, and finish joins that thread before report writes the
 * result. Of the members here that change during a run, workers touch only the channel: the
 * output, the log, the counts and running_ stay with the thread that called run. A result known
 * without a worker goes from start straight to report.
 */
#include "runner/check_run.hpp"

#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <variant>

#include "check_failure/check_failure.hpp"
#include "check_failure/process_output.hpp"
#include "runner/check_execution.hpp"
#include "runner/output_file.hpp"
#include "runner/report_formatter.hpp"
#include "runner/result_channel.hpp"
#include "runner/thread_count.hpp"
#include "runner/worker_thread.hpp"

namespace tov {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t settle_thread_count(const RunSettings& settings, const RunnerEnvironment& environment) {
  // A count from the settings wins, and TOV_TEST_THREADS is then not parsed, so a bad value there
  // raises nothing.
  if (settings.thread_count) return *settings.thread_count;
  if (!environment.test_threads) return available_processors();
  const auto parsed = parse_count(*environment.test_threads);
  const auto* count = std::get_if<std::size_t>(&parsed);
  // Zero is refused like unreadable text: with no threads allowed, run_concurrently would start
  // nothing and loop without end.
  if (count == nullptr || *count == 0) {
    raise_failure("TOV_TEST_THREADS is `" + *environment.test_threads +
                  "`, should be a positive integer.");
  }
  return *count;
}

class CheckRun {
 public:
  CheckRun(const RunSettings& settings, const RunnerEnvironment& environment,
           const RunnerTuning& tuning)
      : settings_(settings),
        tuning_(tuning),
        stack_size_(worker_stack_size(environment.min_stack)),
        output_(OutputFile::standard_output("failed to write to standard output: ")) {
    const bool output_is_terminal = isatty(standard_output_fd) == 1;
    const Palette palette =
        choose_palette(settings.colour, output_is_terminal, settings.capture, environment);
    threads_ = settle_thread_count(settings, environment);
    if (settings.log_file) {
      log_.emplace(OutputFile::create(*settings.log_file,
                                      "cannot write the log file `" + *settings.log_file + "`: "));
    }
    formatter_ =
        make_report_formatter(settings.format, palette, settings.show_output, threads_ == 1);
  }

  bool run(std::span<const CheckDescriptor* const> checks) {
    const auto started = Clock::now();
    const std::vector<SelectedCheck> selected = select_checks(checks, settings_);
    state_.filtered_out = checks.size() - selected.size();
    output_.write(formatter_->run_start(selected.size()));
    if (threads_ == 1) {
      run_one_at_a_time(selected);
    } else {
      run_concurrently(selected);
    }
    const std::chrono::duration<double> elapsed = Clock::now() - started;
    output_.write(formatter_->run_end(state_, elapsed));
    return state_.succeeded();
  }

 private:
  // A check on its worker thread, kept in running_ under the worker number that its message will
  // carry.
  struct Running {
    WorkerThread thread;
    SelectedCheck check;
    Clock::time_point deadline;
    bool warned = false;
  };

  void run_one_at_a_time(const std::vector<SelectedCheck>& selected) {
    for (std::size_t index = 0; index < selected.size(); ++index) {
      output_.write(formatter_->check_started(selected[index]));
      if (auto completed = start(selected[index], index)) {
        report(std::move(*completed));
      } else {
        // Only one worker is running, so the next message is its own. No deadline is watched here,
        // so no long-running warning is given.
        finish(channel_.receive());
      }
    }
  }

  void run_concurrently(const std::vector<SelectedCheck>& selected) {
    std::size_t next = 0;
    while (next < selected.size() || !running_.empty()) {
      while (running_.size() < threads_ && next < selected.size()) {
        if (auto completed = start(selected[next], next)) report(std::move(*completed));
        ++next;
      }
      // Checks that start settles at once never enter running_. With 3 ignored checks left, the
      // inner loop reports all 3, and waiting on the channel here would then block for ever.
      if (running_.empty()) continue;
      const auto deadline = earliest_deadline();
      // No deadline is left once every running check has been warned about; then there is only a
      // result to wait for.
      if (!deadline) {
        finish(channel_.receive());
      } else if (auto message = channel_.receive_until(*deadline)) {
        finish(std::move(*message));
      } else {
        warn_long_running();
      }
    }
  }

  // Starts `check`. Returns its result when that is known at once: it is
  // ignored, or it had to run on this thread for want of another.
  std::optional<CompletedCheck> start(const SelectedCheck& check, std::size_t worker) {
    if (!settings_.run_checks || check.ignore) {
      return CompletedCheck{check, {CheckOutcome::Kind::Ignored, {}}, {}};
    }
    const bool capture = settings_.capture;
    // The worker holds its own copy of check. It may send before running_ has its entry, but the
    // message is received later on this thread, when the entry is there.
    auto thread = WorkerThread::spawn(std::string(check.descriptor->name), stack_size_,
                                      [this, check, worker, capture] {
                                        channel_.send({worker, execute_check(check, capture)});
                                      });
    if (!thread) return execute_check(check, capture);
    running_.emplace(worker, Running{std::move(*thread), check,
                                     Clock::now() + tuning_.long_running_after});
    return std::nullopt;
  }

  void finish(ResultChannel::Message message) {
    const auto running = running_.find(message.worker);
    // The result is sent before the thread ends, so only the join tells whether the thread failed
    // afterwards. It has to come before the result is reported and counted.
    if (running->second.thread.join()) apply_failure_after_result(message.completed);
    running_.erase(running);
    report(std::move(message.completed));
  }

  std::optional<Clock::time_point> earliest_deadline() const {
    std::optional<Clock::time_point> earliest;
    for (const auto& [worker, running] : running_) {
      // A warned check is passed over, since its past deadline would end each wait at once and
      // keep the loop spinning.
      if (!running.warned && (!earliest || running.deadline < *earliest)) {
        earliest = running.deadline;
      }
    }
    return earliest;
  }

  void warn_long_running() {
    const auto now = Clock::now();
    for (auto& [worker, running] : running_) {
      if (running.warned || running.deadline > now) continue;
      running.warned = true;
      output_.write(formatter_->long_running(running.check, tuning_.long_running_after));
    }
  }

  void report(CompletedCheck completed) {
    if (log_) log_->write(log_line(completed));
    output_.write(formatter_->check_result(completed));
    state_.record(completed);
  }

  const RunSettings& settings_;
  const RunnerTuning& tuning_;
  std::size_t stack_size_;
  std::size_t threads_ = 1;
  OutputFile output_;
  std::optional<OutputFile> log_;
  std::unique_ptr<ReportFormatter> formatter_;
  RunState state_;
  ResultChannel channel_;
  // Declared last and so destroyed first: the thread handles go while channel_, which the workers
  // send into, still exists.
  std::map<std::size_t, Running> running_;
};

}  // namespace

bool run_checks(std::span<const CheckDescriptor* const> checks, const RunSettings& settings,
                const RunnerEnvironment& environment, const RunnerTuning& tuning) {
  return CheckRun(settings, environment, tuning).run(checks);
}

}  // namespace tov
