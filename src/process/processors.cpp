/*
 * Reads the calling thread's affinity mask (pid 0) as a count or a list, so a thread pinned to one
 * processor sees just that one.
 */
#include "process/processors.hpp"

#include <sched.h>

namespace tov {

std::size_t available_processors() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Fails, for one, where the kernel's mask is wider than cpu_set_t.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

std::vector<int> available_processor_numbers() {
  std::vector<int> numbers;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return numbers;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(processor, &set)) numbers.push_back(processor);
  }
  return numbers;
}

}  // namespace tov
