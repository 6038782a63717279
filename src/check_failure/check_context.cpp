#include "check_failure/check_context.hpp"

#include <cxxabi.h>

#include <utility>

namespace tov {
namespace {
thread_local CheckContextScope* current_scope = nullptr;
}  // namespace

CheckContextHandle current_check_context() noexcept {
  return current_scope ? current_scope->context_ : nullptr;
}

CheckContextHandle helper_check_context() noexcept {
  return current_scope && current_scope->helper_ ? current_scope->context_ : nullptr;
}

std::optional<std::string> CheckContext::end() {
  std::lock_guard lock(mutex);
  ended = true;
  return helper_failure;
}

CheckContextScope::CheckContextScope(CheckContextHandle context, bool helper) noexcept
    : context_(std::move(context)), helper_(helper), previous_(std::exchange(current_scope, this)) {}

CheckContextScope::~CheckContextScope() { current_scope = previous_; }

bool handling_thread_exit() noexcept { return abi::__cxa_current_exception_type() == nullptr; }

std::string thread_exit_message(std::string_view check_name, bool helper) {
  std::string message = helper ? "a helper thread of " : "the thread of ";
  if (check_name.empty()) {
    message = helper ? "a helper thread" : "a check's thread";
  } else {
    message.append("`").append(check_name).append("`");
  }
  return message + " exited (pthread_exit) before the check returned";
}

}  // namespace tov
