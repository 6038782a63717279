#include "runner/reporting/seconds_text.hpp"

#include <algorithm>

namespace tov {

std::string seconds_text(std::chrono::duration<double> elapsed, int decimals) {
  unsigned long long scale = 1;
  for (int place = 0; place < decimals; ++place) scale *= 10;
  // Rounded half up by hand: llround would fault in pages of the maths
  // library, which the rest of a run never touches.
  const auto units = static_cast<unsigned long long>(
      std::max(elapsed.count(), 0.0) * static_cast<double>(scale) + 0.5);
  std::string text = std::to_string(units / scale);
  if (decimals == 0) return text;
  const std::string fraction = std::to_string(units % scale);
  return text.append(".")
      .append(static_cast<std::size_t>(decimals) - fraction.size(), '0')
      .append(fraction);
}

}  // namespace tov
