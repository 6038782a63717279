/*
 * Runs a check on a new thread, or on the calling one when no thread can be had, in both cases
 * through invoke_check. The new thread sends its result to the channel; the fallback returns it,
 * and uses `deliver` only when pthread_exit keeps it from returning.
 */
#include "runner/running/check_thread.hpp"

#include <utility>

#include "process/raw_output.hpp"
#include "process/stack_overflow.hpp"
#include "runner/running/check_invocation.hpp"
#include "tov/check_failure.hpp"

namespace tov {

Expected<NamedThread, std::error_code> start_check_thread(
    const SelectedCheck& check, std::size_t index, std::size_t stack_size, bool capture,
    const std::shared_ptr<ResultChannel>& channel, const ProcessorHold* beside) {
  // The setting is made as the closure is built, on the calling thread, so the new one need not
  // allocate it.
  return NamedThread::start(
      check.descriptor->name, stack_size,
      [channel, check, index, setting = prepare_check(check, capture)] {
        const auto send = [&](CompletedCheck completed) {
          channel->send({index, std::move(completed)});
        };
        // One result is sent either way: when pthread_exit unwinds, invoke_check calls `send`
        // itself and never returns.
        send(invoke_check(check, setting, send));
      },
      beside);
}

CompletedCheck run_for_want_of_a_thread(const SelectedCheck& check, bool capture,
                                        bool on_runner_thread,
                                        const std::function<void(CompletedCheck)>& deliver) {
  if (on_runner_thread) {
    // Guarded as a worker is; the runner's thread keeps its name.
    const StackOverflowGuard guard;
    return invoke_check(check, prepare_check(check, capture), deliver);
  }
  // The name is not put back here; the caller takes its own again.
  NamedThread::rename_current(check.descriptor->name);
  return invoke_check(check, prepare_check(check, capture), deliver);
}

void raise_start_failure(std::error_code error) {
  raise_failure("failed to spawn thread to run test: " + describe_system_error(error));
}

}  // namespace tov
