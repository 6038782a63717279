#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "process/stack_overflow.hpp"
#include "text/expected.hpp"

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
  static Expected<NamedThread, std::error_code> start(
      std::string name, std::size_t stack_size, std::function<void()> body);

  // Gives the calling named thread a new name, for the OS and for failure
  // reports; `name` must stay valid until the next.
  static void rename_current(std::string_view name);

  NamedThread(NamedThread&& other) noexcept;
  NamedThread& operator=(NamedThread&&) = delete;
  // A thread never joined is detached, not waited for: a run that ends early
  // on an error must not wait for a check that may never return.
  ~NamedThread();

  void join();
  // Joins the thread if it has ended; true when it had.
  bool try_join();

  // What a thread is started with; only the thread and its owner see inside.
  struct Start;
  struct StartDeleter {
    void operator()(Start* start) const noexcept;
  };

 private:
  NamedThread(pthread_t thread, std::unique_ptr<AlternateStack> alternate_stack,
              std::unique_ptr<Start, StartDeleter> start);

  std::optional<pthread_t> thread_;
  // Installed on the thread until it ends, so freed only once it is joined.
  std::unique_ptr<AlternateStack> alternate_stack_;
  // What the thread was started with, freed by the thread that joins it: a
  // thread that never frees memory ends without malloc state to clean up.
  std::unique_ptr<Start, StartDeleter> start_;
};

}  // namespace tov
