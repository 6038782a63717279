#pragma once

#include "runner/check_outcome.hpp"

namespace tov {

// Runs `check`'s entry function on the calling thread, with its output
// captured when `capture` is set, and judges the result by its should-fail
// mode. Every failure and exception is caught here.
CompletedCheck execute_check(const SelectedCheck& check, bool capture);

// Marks `completed` failed for `text`, which its captured output ends with as a note.
void fail_with_note(CompletedCheck& completed, std::string_view text);

// A worker that failed after handing over a passed result fails it after all.
void apply_failure_after_result(CompletedCheck& completed);

}  // namespace tov
