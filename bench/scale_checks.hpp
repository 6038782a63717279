#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The scale bench's checks, made alike by every program it times: their
// count, their work, and `count` names, "check_000000" on after a prefix of
// the program's. The names sit in one buffer, so that no program spends an
// allocation per check on them.
namespace scale {

// The count in SCALE_CHECKS; 1,000 without it.
inline std::size_t check_count() {
  const char* const text = std::getenv("SCALE_CHECKS");
  return text != nullptr ? std::strtoul(text, nullptr, 10) : 1000;
}

// How long each check works, in SCALE_CHECK_MICROSECONDS; none without it.
inline std::chrono::microseconds check_work() {
  const char* const text = std::getenv("SCALE_CHECK_MICROSECONDS");
  return std::chrono::microseconds(text != nullptr ? std::strtoul(text, nullptr, 10) : 0);
}

// A check's work: the processor kept busy for `work`, as a computation would.
inline void work_for(std::chrono::microseconds work) {
  if (work.count() == 0) return;
  const auto end = std::chrono::steady_clock::now() + work;
  while (std::chrono::steady_clock::now() < end) {
  }
}

class CheckNames {
 public:
  CheckNames(std::size_t count, std::string_view prefix) {
    constexpr std::size_t digits = 6;
    const std::size_t each = prefix.size() + std::string_view("check_").size() + digits + 1;
    text_.resize(count * each);
    names_.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
      char* const name = text_.data() + index * each;
      std::snprintf(name, each, "%.*scheck_%06zu", static_cast<int>(prefix.size()),
                    prefix.data(), index);
      names_.emplace_back(name, each - 1);
    }
  }

  // Each name is followed by a null character.
  const std::vector<std::string_view>& names() const { return names_; }

 private:
  std::string text_;
  std::vector<std::string_view> names_;
};

}  // namespace scale
