#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace tov {

// The check a thread works for: set on the check's own thread while the
// check runs and handed to the helper threads it starts, so that a helper
// whose thread exits (pthread_exit) can name the check and fail it.
struct CheckContext {
  explicit CheckContext(std::string_view check_name) : name(check_name) {}
  std::string_view name;
  std::atomic<bool> thread_exited{false};  // a helper's thread exited
};

using CheckContextHandle = std::shared_ptr<CheckContext>;

CheckContextHandle current_check_context() noexcept;

// Sets the calling thread's check context for the scope's life. The scope
// holds it; the thread keeps only a pointer to the innermost scope, which
// needs no clean-up when the thread ends.
class CheckContextScope {
 public:
  explicit CheckContextScope(CheckContextHandle context) noexcept;
  ~CheckContextScope();
  CheckContextScope(const CheckContextScope&) = delete;
  CheckContextScope& operator=(const CheckContextScope&) = delete;

 private:
  friend CheckContextHandle current_check_context() noexcept;

  CheckContextHandle context_;
  CheckContextScope* previous_;
};

// Inside a catch handler: whether what is being handled is the unwinding
// that pthread_exit starts. It has no C++ type (the one foreign exception a
// C++ program meets), and a handler must rethrow it or the process aborts.
bool handling_thread_exit() noexcept;

// The failure message for a thread that pthread_exit ended before the check
// it worked for returned: the check's own thread, or one of its helpers.
std::string thread_exit_message(std::string_view check_name, bool helper);

}  // namespace tov
