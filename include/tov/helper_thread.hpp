#pragma once

#include "tov/language_version.hpp"

#include <functional>
#include <thread>

namespace tov {

// A thread a check starts to help it: what it prints goes into the starting
// thread's capture buffer, and a failure raised on it is reported there and
// ends only this thread. A plain std::thread has neither: its output is not
// captured and lands in the report as it happens, and a failure raised on it
// ends the process.
class HelperThread {
 public:
  explicit HelperThread(std::function<void()> body);
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread();

  // Waits for the thread; true when it ended by a failure.
  bool join();

 private:
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace tov
