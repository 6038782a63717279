/*
 * Finds the last-level cache's size by reading the kernel's description of the first processor's
 * caches. Each index folder supplies a level and a size, and the largest size at the highest level
 * wins. A folder that cannot be opened, or one without a usable size, gives the fallback.
 */
#include "benchmarking/cache_size.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tov::detail {

namespace {

constexpr std::size_t fallback_bytes = std::size_t{32} << 20;

// "32768K", "8M" or a bare count of bytes; 0 for anything else.
std::size_t size_in_bytes(const std::string& text) {
  // "32768K" reads as 32768 and the unit "K", giving 32768 << 10 = 33554432 bytes.
  std::size_t value = 0;
  std::size_t at = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
    value = value * 10 + static_cast<std::size_t>(text[at] - '0');
    ++at;
  }
  if (at == 0) {
    return 0;
  }
  const std::string unit = text.substr(at);
  if (unit.empty()) {
    return value;
  }
  if (unit == "K") {
    return value << 10;
  }
  if (unit == "M") {
    return value << 20;
  }
  if (unit == "G") {
    return value << 30;
  }
  return 0;
}

// Gives an empty string when the file cannot be read, which the callers turn into level 0 or size
// 0.
std::string first_word(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string word;
  file >> word;
  return word;
}

}  // namespace

std::size_t last_level_cache_bytes(const std::string& cache_folder, std::size_t fallback) {
  std::error_code error;
  std::filesystem::directory_iterator entries(cache_folder, error);
  if (error) {
    return fallback;
  }
  int highest_level = 0;
  std::size_t bytes = 0;
  for (const auto& entry : entries) {
    if (entry.path().filename().string().rfind("index", 0) != 0) {
      continue;
    }
    const int level = std::atoi(first_word(entry.path() / "level").c_str());
    const std::size_t size = size_in_bytes(first_word(entry.path() / "size"));
    // Folders come in no particular order, so each is compared with the best so far: 32M at level
    // 3 replaces 1M at level 2 and is not replaced by it later.
    if (size != 0 && (level > highest_level || (level == highest_level && size > bytes))) {
      highest_level = level;
      bytes = size;
    }
  }
  return bytes == 0 ? fallback : bytes;
}

std::size_t last_level_cache_bytes() {
  return last_level_cache_bytes("/sys/devices/system/cpu/cpu0/cache", fallback_bytes);
}

}  // namespace tov::detail
