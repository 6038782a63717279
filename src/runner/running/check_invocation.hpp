#pragma once

#include <functional>

#include "runner/results/check_result.hpp"

namespace tov {

// Calls `check`'s entry function on the calling thread, with its output
// captured when `capture` is set, and judges the result by its should-fail
// mode. Every failure and exception is caught here, except the unwinding of
// pthread_exit, which must go on: the check's thread ending so fails the
// check, whose result `deliver_before_thread_exit` receives before the
// unwinding leaves.
CompletedCheck invoke_check(
    const SelectedCheck& check, bool capture,
    const std::function<void(CompletedCheck)>& deliver_before_thread_exit = {});

}  // namespace tov
