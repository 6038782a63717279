/*
 * Tracks which check the calling thread works for, through scopes that nest. Each scope remembers
 * the one outside it and hands it back on destruction, so scopes must end in the reverse order of
 * their making, on the thread that made them.
 */
#include "check_failure/check_context.hpp"

#include <cxxabi.h>

#include <utility>

#include "process/forked_child.hpp"
#include "process/thread_scope.hpp"

namespace tov {
namespace {
using Scopes = ThreadScopes<CheckContextScope>;
}  // namespace

CheckContextHandle current_check_context() noexcept {
  const CheckContextScope* const scope = Scopes::innermost();
  return scope ? scope->context_ : nullptr;
}

CheckContextHandle helper_check_context() noexcept {
  const CheckContextScope* const scope = Scopes::innermost();
  // Only the innermost scope counts: a non-helper scope inside a helper's gives null.
  return scope && scope->helper_ ? scope->context_ : nullptr;
}

CheckContext::CheckContext(std::string_view check_name, SourceLocation declared)
    : name(check_name), declared_at(declared), made_after_forks(forks_behind()) {}

void CheckContext::made_here() noexcept { made_after_forks = forks_behind(); }

void CheckContext::end() {
  std::lock_guard lock(mutex);
  ended = true;
}

CheckContextScope::CheckContextScope(CheckContextHandle context, bool helper) noexcept
    : context_(std::move(context)), helper_(helper), outer_(Scopes::enter(this)) {}

CheckContextScope::~CheckContextScope() { Scopes::leave(outer_); }

// The type is also null when nothing is being handled, so the answer means something only inside a
// handler.
bool handling_thread_exit() noexcept { return abi::__cxa_current_exception_type() == nullptr; }

std::string thread_exit_message(std::string_view check_name, bool helper) {
  std::string message = helper ? "a helper thread of " : "the thread of ";
  if (check_name.empty()) {
    // Replaces the whole opening, which would otherwise end in a dangling "of".
    message = helper ? "a helper thread" : "a check's thread";
  } else {
    message.append("`").append(check_name).append("`");
  }
  return message + " exited (pthread_exit) before the check returned";
}

}  // namespace tov
