// The floor of a thread per check: SCALE_CHECKS threads with 2 MiB stacks,
// each created, run empty and joined, at most THREADS (the first argument,
// default 1) at a time, the oldest joined first. It makes the checks' names
// as the other programs do, so that only the running is compared.

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "scale_names.hpp"

namespace {

void* nothing(void*) { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = scale::check_count();
  const scale::CheckNames names(count, "scale::");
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
    if (pthread_create(&thread, &attributes, nothing, nullptr) != 0) {
      std::fputs("thread_floor: pthread_create failed\n", stderr);
      return 1;
    }
    running.push_back(thread);
  }
  for (const pthread_t thread : running) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}
