#pragma once

#include <string>

namespace tov::detail {

// The figures of benchmarks as reports give them, four significant digits
// at most, so that lines compare by eye: "225.3 us", "18.61 GB/s",
// "1.083x", "+0.41 %", "81.2 %".
std::string time_text(double nanoseconds);
std::string rate_text(double bytes_per_second);
std::string items_rate_text(double items_per_second);
std::string ratio_text(double ratio);
// A signed share: 0.0041 is "+0.41 %".
std::string signed_share_text(double share);
std::string share_text(double share);

}  // namespace tov::detail
