#pragma once

#include <cstddef>
#include <memory>
#include <system_error>

#include "process/stack_overflow.hpp"
#include "text/expected.hpp"

namespace tov {

// The memory a thread runs on, mapped here rather than by the thread
// library: its stack above a guard page, and the alternate stack its
// overflow handler runs on. Handed from a joined thread to the next one
// started, such a stack is neither remapped nor handed back to the system
// page by page as each thread ends, which the thread library does with the
// stacks it keeps.
class ThreadStack {
 public:
  // A stack of at least `size` bytes, whole pages, or the system's error
  // as the thread library gives it: EINVAL for a size below the system's
  // least, EAGAIN when there is no memory for it.
  static Expected<std::unique_ptr<ThreadStack>, std::error_code> map(std::size_t size);
  // The size of a stack mapped for `size` bytes.
  static std::size_t rounded(std::size_t size);

  ~ThreadStack();
  ThreadStack(const ThreadStack&) = delete;
  ThreadStack& operator=(const ThreadStack&) = delete;

  void* low() const { return low_; }  // the lowest byte above the guard
  std::size_t size() const { return size_; }
  std::size_t guard() const { return guard_; }
  AlternateStack& alternate() { return alternate_; }

 private:
  ThreadStack(void* low, std::size_t size, std::size_t guard);

  void* low_;
  std::size_t size_;
  std::size_t guard_;
  AlternateStack alternate_;
};

}  // namespace tov
