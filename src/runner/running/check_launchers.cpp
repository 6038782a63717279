/*
 * Runs checks through launcher threads that each take one check at a time from a shared queue,
 * start a thread for it and join that thread before taking the next. The queue, the channel and
 * the settings live in one Shared block that each launcher co-owns, so launchers let go by the
 * destructor can still use it. A result reaches the channel from the check's own thread, or from
 * the launcher when it had to run the check itself. finish comes last: it closes the queue and
 * joins the threads.
 */
#include "runner/running/check_launchers.hpp"

#include <cerrno>
#include <optional>
#include <utility>

#include "process/processor_hold.hpp"
#include "process/processors.hpp"
#include "runner/running/check_invocation.hpp"
#include "runner/running/check_thread.hpp"

namespace tov {
namespace {

// The name a launcher has while it runs no check itself.
constexpr std::string_view launcher_name = "check launcher";

// Declared ahead because launch_checks starts a replacement through it, and it in turn runs
// launch_checks.
Expected<NamedThread, std::error_code> start_launcher(
    const std::shared_ptr<CheckLaunchers::Shared>& shared, int processor);

void launch_checks(const std::shared_ptr<CheckLaunchers::Shared>& shared, int processor) {
  std::optional<ProcessorHold> hold(std::in_place, processor);
  while (const auto claimed = shared->queue.claim()) {
    auto thread = start_check_thread(claimed->check, claimed->index, shared->stack_size,
                                     shared->capture, shared->channel, &*hold);
    if (thread) {
      thread->join();
      continue;
    }
    // Only EAGAIN, a lack of resources, leads to running the check here; another error goes to the
    // channel and ends this launcher.
    if (thread.error().value() != EAGAIN) {
      shared->channel->send({claimed->index, StartRefused{thread.error()}});
      return;
    }
    // A check that ends this thread (pthread_exit) has the launcher
    // replaced first, so that the checks after it still run.
    hold.reset();
    const auto send = [&](CompletedCheck completed) {
      shared->channel->send({claimed->index, std::move(completed)});
    };
    send(run_for_want_of_a_thread(claimed->check, shared->capture, false,
                                  [&](CompletedCheck completed) {
                                    // Added before the result is sent, so that finish, called once
                                    // every result is in, finds the replacement to join.
                                    if (auto replacement = start_launcher(shared, processor)) {
                                      shared->replacements.add(std::move(*replacement));
                                    }
                                    send(std::move(completed));
                                  }));
    NamedThread::rename_current(launcher_name);
    // Let go before the check ran here; the next start_check_thread needs it again.
    hold.emplace(processor);
  }
}

Expected<NamedThread, std::error_code> start_launcher(
    const std::shared_ptr<CheckLaunchers::Shared>& shared, int processor) {
  // A launcher gets the checks' stack size because it may have to run one on its own stack.
  return NamedThread::start(launcher_name, shared->stack_size,
                            [shared, processor] { launch_checks(shared, processor); });
}

}  // namespace

CheckLaunchers::CheckLaunchers(const RunPlan& plan, std::shared_ptr<ResultChannel> channel)
    : shared_(std::make_shared<Shared>(plan.stack_size, plan.capture, std::move(channel))) {}

CheckLaunchers::~CheckLaunchers() { shared_->queue.close(); }

Expected<void, std::error_code> CheckLaunchers::start(std::size_t count) {
  const std::vector<int> processors = available_processor_numbers();
  for (std::size_t launcher = 0; launcher < count; ++launcher) {
    // With 4 processors, launchers 4 and 5 wrap round to the first and second.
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

std::optional<CompletedCheck> CheckLaunchers::hand_over(const SelectedCheck& check,
                                                        std::size_t index, bool runs) {
  shared_->queue.add({check, index, {}}, runs);
  return std::nullopt;
}

void CheckLaunchers::finish() {
  shared_->queue.close();
  // Launchers are joined before replacements, since a launcher may add one until it ends.
  for (NamedThread& launcher : launchers_) launcher.join();
  launchers_.clear();
  shared_->replacements.join_all();
}

}  // namespace tov
