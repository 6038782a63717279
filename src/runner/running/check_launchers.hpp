#pragma once

#include <cstddef>
#include <memory>
#include <system_error>
#include <vector>

#include "process/named_thread.hpp"
#include "runner/running/check_strategy.hpp"
#include "runner/running/claim_queue.hpp"
#include "runner/running/replacement_threads.hpp"
#include "runner/running/result_inbox.hpp"
#include "runner/settings/run_plan.hpp"
#include "text/expected.hpp"

namespace tov {

// Each check on a thread of its own, started by launcher threads: each
// launcher holds a processor of its own, claims the next check, starts the
// check's thread beside itself and waits for it to end before it claims
// the next. So the checks start in list order, as many at once as there are
// launchers, and each begins on a processor whose thread only waits for it:
// no other processor has to be woken for its start or its end, and on a busy
// machine the OS cannot queue it behind another program elsewhere. The
// check's thread takes all the runner's processors back as it first runs.
// Every check is handed over at once, so the launchers share them out as
// they come, never waiting for the runner: one on a slower processor takes
// fewer. A check no thread can be had for runs on its launcher.
class CheckLaunchers final : public CheckStrategy {
 public:
  CheckLaunchers(const RunPlan& plan, std::size_t selected);
  // Launchers still running are let go without a wait (a run that ends early
  // on an error must not wait for a check that may never return), and claim
  // no further check.
  ~CheckLaunchers() override;

  // Starts up to `count` launchers; returns the system's error when none
  // could be started.
  Expected<void, std::error_code> start(std::size_t count);

  std::size_t at_once() const override { return thread_count_; }
  bool takes(const SelectedCheck& check, std::size_t in_flight) override;
  void start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) override;
  void wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) override;
  std::optional<std::chrono::nanoseconds> time_limit() const override { return std::nullopt; }
  void end(std::size_t index) override { (void)index; }
  void close() override;

  struct Shared {
    Shared(std::size_t stack, bool capture_output, std::shared_ptr<ResultChannel> results)
        : stack_size(stack), capture(capture_output), channel(results), queue(results, true) {}

    const std::size_t stack_size;
    const bool capture;
    const std::shared_ptr<ResultChannel> channel;
    ClaimQueue queue;
    ReplacementThreads replacements;
  };

 private:
  const std::size_t thread_count_;
  const std::chrono::seconds long_running_after_;
  ResultInbox inbox_;
  std::shared_ptr<Shared> shared_;
  std::vector<NamedThread> launchers_;
};

}  // namespace tov
