#pragma once

#include <chrono>
#include <string>

namespace tov {

// Seconds rounded to `decimals` places (0 to 9) in plain decimal notation:
// "12.34" for two. Written without the printf machinery, which a run would
// otherwise load for this alone.
std::string seconds_text(std::chrono::duration<double> elapsed, int decimals);

}  // namespace tov
