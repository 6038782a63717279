#include "runner/running/check_thread.hpp"

#include <utility>

#include "runner/running/check_invocation.hpp"

namespace tov {

Expected<NamedThread, std::error_code> start_check_thread(
    const SelectedCheck& check, std::size_t index, std::size_t stack_size, bool capture,
    const std::shared_ptr<ResultChannel>& channel, const ProcessorHold* beside) {
  return NamedThread::start(
      check.descriptor->name, stack_size,
      [channel, check, index, setting = prepare_check(check, capture)] {
        const auto send = [&](CompletedCheck completed) {
          channel->send({index, std::move(completed)});
        };
        send(invoke_check(check, setting, send));
      },
      beside);
}

}  // namespace tov
