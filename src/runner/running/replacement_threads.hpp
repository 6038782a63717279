#pragma once

#include <mutex>
#include <vector>

#include "process/named_thread.hpp"

namespace tov {

// Threads started, from any thread, in place of those a check ended
// (pthread_exit), so that the checks after it still run; joined at the end
// by whoever started the first ones.
class ReplacementThreads {
 public:
  void add(NamedThread thread) {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::move(thread));
  }

  // Joins every replacement, and those started meanwhile in turn: a
  // replacement may be replaced while the ones before are joined.
  void join_all() {
    for (;;) {
      std::vector<NamedThread> replacements;
      {
        std::lock_guard lock(mutex_);
        replacements.swap(threads_);
      }
      if (replacements.empty()) return;
      for (NamedThread& thread : replacements) thread.join();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<NamedThread> threads_;
};

}  // namespace tov
