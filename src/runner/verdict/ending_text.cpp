/*
 * Words time limits and the ends of child processes for the notes of a verdict.
 */
#include "runner/verdict/ending_text.hpp"

namespace tov {

std::string seconds_of(std::chrono::nanoseconds limit) {
  const auto thousandths = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
  std::string text = std::to_string(thousandths / 1000);
  if (const auto rest = thousandths % 1000; rest != 0) {
    std::string fraction = std::to_string(rest);
    // Leading zeros keep the place value: 1050 ms leaves 50, padded to "050" and trimmed to "05",
    // which gives "1.05 s".
    fraction.insert(0, 3 - fraction.size(), '0');
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

std::string process_ending(const ChildEnding& ending) {
  if (ending.kind == ChildEnding::Kind::Signalled) {
    return "was killed by signal " + std::to_string(ending.number) + " (" +
           signal_name(ending.number) + ")";
  }
  return "exited with status " + std::to_string(ending.number);
}

}  // namespace tov
