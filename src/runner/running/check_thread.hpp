#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <system_error>

#include "process/named_thread.hpp"
#include "process/processor_hold.hpp"
#include "runner/running/result_channel.hpp"
#include "runner/selection/selection.hpp"
#include "text/expected.hpp"

namespace tov {

// Starts `check`, the `index`-th selected, on a thread of its own named after
// it, with a stack of `stack_size` bytes and its output captured if
// `capture`; the thread sends its result to `channel`. With `beside`, a hold
// on the calling thread's processor, the thread begins there. Returns the
// system's error when no thread could be started.
Expected<NamedThread, std::error_code> start_check_thread(
    const SelectedCheck& check, std::size_t index, std::size_t stack_size, bool capture,
    const std::shared_ptr<ResultChannel>& channel, const ProcessorHold* beside = nullptr);

// What every way of starting falls back to when no thread can be made for a
// check: it runs on the calling thread (`on_runner_thread` when that is the
// runner's own, which then needs a stack-overflow guard of its own and keeps
// its name; another thread takes the check's name while it runs it).
CompletedCheck run_for_want_of_a_thread(const SelectedCheck& check, bool capture,
                                        bool on_runner_thread,
                                        const std::function<void(CompletedCheck)>& deliver);

// Raises the run's failure for a thread the system refused for another
// reason than a lack of resources.
[[noreturn]] void raise_start_failure(std::error_code error);

}  // namespace tov
