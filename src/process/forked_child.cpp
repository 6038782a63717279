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

#if defined(__SANITIZE_ADDRESS__)
#define TOV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TOV_LEAK_CHECKED 1
#endif
#endif

#ifdef TOV_LEAK_CHECKED
// LeakSanitizer's hook, asked as a process exits. A child forked beside
// other threads has none of them, so what only they held (a check being
// started, a thread's stack) looks lost there: a forked child's exit finds
// no leak the parent's would not, and reports false ones.
extern "C" int __lsan_is_turned_off() { return tov::in_forked_child() ? 1 : 0; }
#endif
