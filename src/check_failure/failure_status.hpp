#pragma once

namespace tov {

// The status of a run that failed, or could not run or finish; and of a
// child a check forked whose check failed there.
inline constexpr int failure_status = 101;

}  // namespace tov
