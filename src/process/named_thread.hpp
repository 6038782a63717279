#pragma once

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "process/processor_hold.hpp"
#include "process/thread_stack.hpp"
#include "text/expected.hpp"

namespace tov {

// A thread with a name, as failure reports and the OS see it, and a stack of
// a chosen size. Built on pthreads because std::thread can neither set the
// stack size nor tell "no resources for another thread" (EAGAIN) apart from
// other errors, and the runner needs both. A stack overflow on it ends the
// process with a message that names it. One started beside a held creator
// (ProcessorHold) is given back its creator's processors as it starts.
class NamedThread {
 public:
  // Starts `body` on a thread named `name` (cut to the OS's limit where the
  // OS sees it), or returns the system's error. `name` must outlive the
  // thread, as a check's name does. The body is kept with the rest of what
  // the thread starts with, in one allocation. With `beside`, a hold on the
  // calling thread's processor, the thread begins there.
  template <typename Body>
  static Expected<NamedThread, std::error_code> start(std::string_view name,
                                                      std::size_t stack_size, Body body,
                                                      const ProcessorHold* beside = nullptr) {
    auto start = std::make_unique<StartWith<Body>>(name, stack_size, std::move(body));
    return launch(std::move(start), beside);
  }

  // Gives the calling named thread a new name, for the OS and for failure
  // reports; `name` must stay valid until the next.
  static void rename_current(std::string_view name);

  NamedThread(NamedThread&& other) noexcept;
  // A thread this one held and never joined is detached first, as by the
  // destructor.
  NamedThread& operator=(NamedThread&& other) noexcept;
  // A thread never joined is detached, not waited for: a run that ends early
  // on an error must not wait for a check that may never return.
  ~NamedThread();

  void join();
  // Joins the thread if it has ended; true when it had.
  bool try_join();

  // What a thread is started with.
  struct Start {
    Start(std::string_view thread_name, std::size_t size) : name(thread_name), stack_size(size) {}
    virtual ~Start() = default;
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;
    virtual void run() = 0;

    std::string_view name;
    std::size_t stack_size;
    ThreadStack* stack = nullptr;
    // When started beside a held creator, the creator's own processors, to
    // be taken back as the thread first runs.
    std::optional<cpu_set_t> creators_processors;
  };

 private:
  template <typename Body>
  struct StartWith final : Start {
    StartWith(std::string_view thread_name, std::size_t size, Body&& thread_body)
        : Start(thread_name, size), body(std::move(thread_body)) {}
    void run() override { body(); }
    Body body;
  };

  static Expected<NamedThread, std::error_code> launch(std::unique_ptr<Start> start,
                                                       const ProcessorHold* beside);
  void joined();
  void detach() noexcept;

  NamedThread(pthread_t thread, std::unique_ptr<ThreadStack> stack, std::unique_ptr<Start> start);

  std::optional<pthread_t> thread_;
  // The thread runs on it until it ends, so it is handed on only once the
  // thread is joined.
  std::unique_ptr<ThreadStack> stack_;
  // What the thread was started with, freed by the thread that joins it: a
  // thread that never frees memory ends without malloc state to clean up.
  std::unique_ptr<Start> start_;
};

}  // namespace tov
