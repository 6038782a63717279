#pragma once

#include <utility>

namespace tov {

// The scopes of one kind that live on a thread, innermost first: what the
// thread's output is captured into, the check it works for, where its
// failures are recorded, the context lines its reports carry. Each scope
// enters as it is made and leaves as it ends, remembering the one it hid.
// A thread keeps one pointer per kind, constant-initialised, so a thread
// that ends has nothing to clean up.
template <typename Scope>
class ThreadScopes {
 public:
  // Makes `scope` the calling thread's innermost; returns the one it hides.
  static Scope* enter(Scope* scope) noexcept { return std::exchange(innermost_, scope); }
  // Makes `outer`, which the ending scope hid, the innermost again.
  static void leave(Scope* outer) noexcept { innermost_ = outer; }
  static Scope* innermost() noexcept { return innermost_; }

 private:
  static inline thread_local Scope* innermost_ = nullptr;
};

}  // namespace tov
