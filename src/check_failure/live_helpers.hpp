#pragma once

namespace tov {

// Whether the body of a HelperThread still runs in this process: a check's
// own child process waits for those its check left before it ends.
bool helpers_running() noexcept;

// Waits until no HelperThread's body runs in this process.
void wait_for_helpers() noexcept;

}  // namespace tov
