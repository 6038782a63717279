#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "check_failure/failure_record.hpp"
#include "tov/source_location.hpp"

namespace tov {

// The check a thread works for: set on the check's own thread while the
// check runs and handed to the helper threads it starts, so that a failure
// raised on a helper fails the check while it runs, and is a failure
// outside any check once it has ended.
struct CheckContext {
  explicit CheckContext(std::string_view check_name, SourceLocation declared = {});

  // Ends the check: from now on a helper's failure is not the check's.
  void end();
  // Counts the context as made in this process: the check runs in a child
  // forked after the context was made, by the only thread that touched it,
  // so no thread the child lacks can hold its lock.
  void made_here() noexcept;

  std::string_view name;
  // Where the check is declared: the place of a failure whose own place is
  // not known.
  SourceLocation declared_at;
  // Held while a helper's failure is reported, and as the check ends, so
  // that a report either lands in the check's output before it is taken or
  // is written as a failure outside any check.
  std::mutex mutex;
  bool ended = false;
  FailureRecord record;
  // The process's forks_behind() where it was made: a fork since copied it
  // with its lock, which a thread the copy does not have may hold.
  unsigned made_after_forks;
};

using CheckContextHandle = std::shared_ptr<CheckContext>;

CheckContextHandle current_check_context() noexcept;

// The check a helper thread works for, or none on any other thread (the
// check's own included).
CheckContextHandle helper_check_context() noexcept;

// Sets the calling thread's check context for the scope's life, on the
// check's own thread or, with `helper`, on a helper it started. The scope
// holds it; the thread keeps only a pointer to the innermost scope, which
// needs no clean-up when the thread ends.
class CheckContextScope {
 public:
  explicit CheckContextScope(CheckContextHandle context, bool helper = false) noexcept;
  ~CheckContextScope();
  CheckContextScope(const CheckContextScope&) = delete;
  CheckContextScope& operator=(const CheckContextScope&) = delete;

 private:
  friend CheckContextHandle current_check_context() noexcept;
  friend CheckContextHandle helper_check_context() noexcept;

  CheckContextHandle context_;
  bool helper_;
  CheckContextScope* outer_;
};

// Inside a catch handler: whether what is being handled is the unwinding
// that pthread_exit starts. It has no C++ type (the one foreign exception a
// C++ program meets), and a handler must rethrow it or the process aborts.
bool handling_thread_exit() noexcept;

// The failure message for a thread that pthread_exit ended before the check
// it worked for returned: the check's own thread, or one of its helpers.
std::string thread_exit_message(std::string_view check_name, bool helper);

}  // namespace tov
