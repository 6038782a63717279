/*
 * Pins the calling thread by narrowing its affinity mask to one processor and puts the saved mask
 * back on destruction. Both act on pthread_self(), so a hold must be destroyed by the thread that
 * made it.
 */
#include "process/processor_hold.hpp"

#include <pthread.h>

namespace tov {

ProcessorHold::ProcessorHold(int processor) {
  if (pthread_getaffinity_np(pthread_self(), sizeof processors_, &processors_) != 0 ||
      CPU_COUNT(&processors_) < 2) {
    return;
  }
  const auto allowed = [&](int candidate) {
    return candidate >= 0 && candidate < CPU_SETSIZE && CPU_ISSET(candidate, &processors_);
  };
  if (!allowed(processor)) processor = sched_getcpu();
  // Checked again because sched_getcpu() returns -1 on failure; the thread then stays unpinned and
  // held_ false.
  if (!allowed(processor)) return;
  CPU_ZERO(&only_);
  CPU_SET(processor, &only_);
  held_ = pthread_setaffinity_np(pthread_self(), sizeof only_, &only_) == 0;
}

ProcessorHold::~ProcessorHold() {
  if (!held_) return;
  cpu_set_t now;
  if (pthread_getaffinity_np(pthread_self(), sizeof now, &now) != 0 || !CPU_EQUAL(&now, &only_)) {
    return;
  }
  pthread_setaffinity_np(pthread_self(), sizeof processors_, &processors_);
}

}  // namespace tov
