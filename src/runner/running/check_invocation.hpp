#pragma once

#include "runner/results/check_result.hpp"

namespace tov {

// Calls `check`'s entry function on the calling thread, with its output
// captured when `capture` is set, and judges the result by its should-fail
// mode. Every failure and exception is caught here.
CompletedCheck invoke_check(const SelectedCheck& check, bool capture);

}  // namespace tov
