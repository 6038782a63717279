#include "process/processor_hold.hpp"

#include <pthread.h>

namespace tov {

ProcessorHold::ProcessorHold(Clock::time_point now) : since_(now) {
  const int here = sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE ||
      pthread_getaffinity_np(pthread_self(), sizeof processors_, &processors_) != 0 ||
      CPU_COUNT(&processors_) < 2 || !CPU_ISSET(here, &processors_)) {
    return;
  }
  CPU_ZERO(&here_);
  CPU_SET(here, &here_);
  held_ = pthread_setaffinity_np(pthread_self(), sizeof here_, &here_) == 0;
}

ProcessorHold::~ProcessorHold() {
  if (!held_) return;
  cpu_set_t now;
  if (pthread_getaffinity_np(pthread_self(), sizeof now, &now) != 0 || !CPU_EQUAL(&now, &here_)) {
    return;
  }
  pthread_setaffinity_np(pthread_self(), sizeof processors_, &processors_);
}

}  // namespace tov
