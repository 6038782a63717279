#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tov {

inline constexpr std::size_t default_worker_stack = 2 * 1024 * 1024;

// Stack size for check workers: TOV_MIN_STACK in bytes when it holds a count,
// otherwise 2 MiB; never below the system's minimum.
std::size_t worker_stack_size(const std::optional<std::string>& min_stack);

// A thread that runs one check, named after it.
class WorkerThread {
 public:
  // Starts `body` on a thread named `name` (also as the OS sees it, cut to
  // the OS's limit). Returns nothing when the system lacks the resources for
  // another thread; any other error raises a check failure.
  static std::optional<WorkerThread> spawn(std::string name, std::size_t stack_size,
                                           std::function<void()> body);

  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&&) = delete;
  ~WorkerThread();

  // Waits for the thread to end; true when it ended by a check failure.
  bool join();

 private:
  explicit WorkerThread(pthread_t thread) : thread_(thread) {}

  std::optional<pthread_t> thread_;
};

}  // namespace tov
