#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

namespace tov {

// A thread with a name, as failure reports and the OS see it, and a stack of
// a chosen size. Built on pthreads because std::thread can neither set the
// stack size nor tell "no resources for another thread" (EAGAIN) apart from
// other errors, and the runner needs both. A stack overflow on it ends the
// process with a message that names it.
class NamedThread {
 public:
  // Starts `body` on a thread named `name` (cut to the OS's limit where the
  // OS sees it), or returns the system's error.
  static std::variant<NamedThread, std::error_code> start(std::string name,
                                                          std::size_t stack_size,
                                                          std::function<void()> body);

  NamedThread(NamedThread&& other) noexcept;
  NamedThread& operator=(NamedThread&&) = delete;
  // A thread never joined is detached, not waited for: a run that ends early
  // on an error must not wait for a check that may never return.
  ~NamedThread();

  void join();

 private:
  explicit NamedThread(pthread_t thread) : thread_(thread) {}

  std::optional<pthread_t> thread_;
};

}  // namespace tov
