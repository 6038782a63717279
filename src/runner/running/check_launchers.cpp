#include "runner/running/check_launchers.hpp"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

#include "process/processor_hold.hpp"
#include "process/processors.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/running/check_thread.hpp"
#include "runner/running/replacement_threads.hpp"

namespace tov {

struct CheckLaunchers::Shared {
  Shared(const std::vector<SelectedCheck>& checks, bool run, std::size_t stack, bool capture_output,
         std::shared_ptr<ResultChannel> results)
      : selected(checks),
        run_checks(run),
        stack_size(stack),
        capture(capture_output),
        channel(std::move(results)) {}

  struct Claimed {
    SelectedCheck check;
    std::size_t index;
  };

  // The next check to run, copied while the list is known to be there: once
  // the launchers are let go, none is taken. Its start is noted (an ignored
  // check's result sent) under the same lock, so that the runner hears of
  // the starts in list order, whichever launcher's thread runs first.
  std::optional<Claimed> claim() {
    std::lock_guard lock(mutex);
    while (!stopped && next < selected.size()) {
      const std::size_t index = next++;
      const SelectedCheck& check = selected[index];
      if (run_checks && !check.ignore) {
        channel->note({index, CheckThreadStarted{std::chrono::steady_clock::now()}});
        return Claimed{check, index};
      }
      channel->send({index, CompletedCheck{check, {CheckOutcome::Kind::Ignored, {}}, {}}});
    }
    return std::nullopt;
  }

  const std::vector<SelectedCheck>& selected;
  const bool run_checks;
  const std::size_t stack_size;
  const bool capture;
  const std::shared_ptr<ResultChannel> channel;
  std::mutex mutex;
  std::size_t next = 0;
  bool stopped = false;
  ReplacementThreads replacements;
};

namespace {

using Clock = std::chrono::steady_clock;

// The name a launcher has while it runs no check itself.
constexpr std::string_view launcher_name = "check launcher";

Expected<NamedThread, std::error_code> start_launcher(
    const std::shared_ptr<CheckLaunchers::Shared>& shared, int processor);

// Runs `claimed` on the launcher's own thread, for want of another: renamed
// to the check, as a reused worker is, and on all its processors. A check
// that ends the thread (pthread_exit) has the launcher replaced first, so
// that the checks after it still run.
void run_here(const std::shared_ptr<CheckLaunchers::Shared>& shared,
              const CheckLaunchers::Shared::Claimed& claimed, int processor) {
  NamedThread::rename_current(claimed.check.descriptor->name);
  const auto send = [&](CompletedCheck completed) {
    shared->channel->send({claimed.index, std::move(completed)});
  };
  const auto replace_then_send = [&](CompletedCheck completed) {
    if (auto replacement = start_launcher(shared, processor)) {
      shared->replacements.add(std::move(*replacement));
    }
    send(std::move(completed));
  };
  send(invoke_check(claimed.check, prepare_check(claimed.check, shared->capture),
                    replace_then_send));
  NamedThread::rename_current(launcher_name);
}

void launch_checks(const std::shared_ptr<CheckLaunchers::Shared>& shared, int processor) {
  std::optional<ProcessorHold> hold(std::in_place, Clock::now(), processor);
  while (const auto claimed = shared->claim()) {
    const SelectedCheck& check = claimed->check;
    auto thread = start_check_thread(check, claimed->index, shared->stack_size, shared->capture,
                                     shared->channel, &*hold);
    if (thread) {
      thread->join();
    } else if (thread.error().value() == EAGAIN) {
      hold.reset();
      run_here(shared, *claimed, processor);
      hold.emplace(Clock::now(), processor);
    } else {
      shared->channel->send({claimed->index, CheckThreadRefused{thread.error()}});
      return;
    }
  }
}

Expected<NamedThread, std::error_code> start_launcher(
    const std::shared_ptr<CheckLaunchers::Shared>& shared, int processor) {
  return NamedThread::start(launcher_name, shared->stack_size,
                            [shared, processor] { launch_checks(shared, processor); });
}

}  // namespace

CheckLaunchers::CheckLaunchers(const std::vector<SelectedCheck>& selected, bool run_checks,
                               std::size_t stack_size, bool capture,
                               std::shared_ptr<ResultChannel> channel)
    : shared_(std::make_shared<Shared>(selected, run_checks, stack_size, capture,
                                       std::move(channel))) {}

CheckLaunchers::~CheckLaunchers() {
  std::lock_guard lock(shared_->mutex);
  shared_->stopped = true;
}

Expected<void, std::error_code> CheckLaunchers::start(std::size_t count) {
  const std::vector<int> processors = available_processor_numbers();
  for (std::size_t launcher = 0; launcher < count; ++launcher) {
    const int processor = processors.empty() ? ProcessorHold::where_it_runs
                                             : processors[launcher % processors.size()];
    auto started = start_launcher(shared_, processor);
    if (!started) {
      if (launchers_.empty()) return Unexpected(started.error());
      break;  // those running take the checks
    }
    launchers_.push_back(std::move(*started));
  }
  return {};
}

void CheckLaunchers::join() {
  for (NamedThread& launcher : launchers_) launcher.join();
  launchers_.clear();
  shared_->replacements.join_all();
}

}  // namespace tov
