#include "process/forked_child.hpp"

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace tov {
namespace {
std::atomic<bool> forked{false};
std::atomic<unsigned> forks{0};
}  // namespace

void watch_for_forks() {
  // A flag set in the child as fork returns there: comparing process ids
  // instead would cost a system call on every captured write.
  static std::once_flag registered;
  std::call_once(registered, [] {
    ::pthread_atfork(nullptr, nullptr, [] {
      forked.store(true, std::memory_order_relaxed);
      forks.fetch_add(1, std::memory_order_relaxed);
    });
  });
}

bool in_forked_child() noexcept { return forked.load(std::memory_order_relaxed); }

unsigned forks_behind() noexcept { return forks.load(std::memory_order_relaxed); }

}  // namespace tov
