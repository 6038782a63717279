#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tov {

// The memory the overflow handler runs on, allocated by whoever owns it.
class AlternateStack {
 public:
  AlternateStack();
  ~AlternateStack();
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

  void* memory() const { return memory_; }  // null when it could not be allocated

 private:
  void* memory_;
};

// A stack its thread's creator mapped: `low` is its lowest usable byte, above
// `guard` bytes that fault, and `top` an address in the thread's first frame.
struct KnownStack {
  std::uintptr_t low = 0;
  std::uintptr_t top = 0;
  std::size_t guard = 0;
};

// While it lives, a stack overflow on the calling thread ends the process
// with "thread '<name>' has overflowed its stack" on standard error and the
// abort signal, instead of a bare segmentation fault.
class StackOverflowGuard {
 public:
  // For any thread: its stack bounds asked of the system, the handler on an
  // alternate stack of the guard's own.
  StackOverflowGuard();
  // For a thread whose stack is known, without asking the system. The
  // handler runs on `alternate`, which stays installed after the guard: it
  // must outlive the thread.
  StackOverflowGuard(const KnownStack& stack, AlternateStack& alternate);
  ~StackOverflowGuard();
  StackOverflowGuard(const StackOverflowGuard&) = delete;
  StackOverflowGuard& operator=(const StackOverflowGuard&) = delete;

 private:
  std::unique_ptr<AlternateStack> alternate_stack_;  // only when its own
};

}  // namespace tov
