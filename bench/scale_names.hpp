#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The scale bench's checks: `count` names, "scale::check_000000" on, alike
// for every program it times.
namespace scale {

// The count in SCALE_CHECKS; 1,000 without it.
inline std::size_t check_count() {
  const char* const text = std::getenv("SCALE_CHECKS");
  return text != nullptr ? std::strtoul(text, nullptr, 10) : 1000;
}

inline std::vector<std::string> check_names(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    char name[32];
    std::snprintf(name, sizeof name, "check_%06zu", index);
    names.emplace_back(name);
  }
  return names;
}

}  // namespace scale
