#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tov::detail {

// Lines of "label: text" under a failure's first line, the labels aligned
// on their colons one column in, as check_equal's left and right are.
inline std::string labelled_lines(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::size_t width = 0;
  for (const auto& [label, text] : lines) width = std::max(width, label.size());
  std::string message;
  for (const auto& [label, text] : lines) {
    message += "\n" + std::string(width + 1 - label.size(), ' ') + label + ": " + text;
  }
  return message;
}

}  // namespace tov::detail
