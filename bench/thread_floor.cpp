// The floor of a thread per check: SCALE_CHECKS threads with 2 MiB stacks,
// each created, run (empty, or busy for SCALE_CHECK_MICROSECONDS) and
// joined, at most THREADS (the first argument, default 1) at a time, the
// oldest joined first. It makes the checks' names as the other programs do,
// so that only the running is compared.

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "scale_checks.hpp"

namespace {

void* check(void* work) {
  scale::work_for(*static_cast<const std::chrono::microseconds*>(work));
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = scale::check_count();
  const scale::CheckNames names(count, "scale::");
  std::chrono::microseconds work = scale::check_work();
  const std::size_t threads = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 2 * 1024 * 1024);
  std::deque<pthread_t> running;
  for (std::size_t index = 0; index < count; ++index) {
    if (running.size() == threads) {
      pthread_join(running.front(), nullptr);
      running.pop_front();
    }
    pthread_t thread;
    if (pthread_create(&thread, &attributes, check, &work) != 0) {
      std::fputs("thread_floor: pthread_create failed\n", stderr);
      return 1;
    }
    running.push_back(thread);
  }
  for (const pthread_t thread : running) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}
