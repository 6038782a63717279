#pragma once

#include <functional>
#include <thread>

namespace tov {

// A thread a check starts: what it prints goes into the starting thread's
// capture buffer, and a failure raised on it is reported there and ends only
// this thread.
class CheckThread {
 public:
  explicit CheckThread(std::function<void()> body);
  CheckThread(const CheckThread&) = delete;
  CheckThread& operator=(const CheckThread&) = delete;
  ~CheckThread();

  // Waits for the thread; true when it ended by a failure.
  bool join();

 private:
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace tov
