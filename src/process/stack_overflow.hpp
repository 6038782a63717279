#pragma once

namespace tov {

// While it lives, a stack overflow on the calling thread ends the process
// with "thread '<name>' has overflowed its stack" on standard error and the
// abort signal, instead of a bare segmentation fault. The handler runs on an
// alternate stack of the guard's own.
class StackOverflowGuard {
 public:
  StackOverflowGuard();
  ~StackOverflowGuard();
  StackOverflowGuard(const StackOverflowGuard&) = delete;
  StackOverflowGuard& operator=(const StackOverflowGuard&) = delete;

 private:
  char* alternate_stack_;
};

}  // namespace tov
