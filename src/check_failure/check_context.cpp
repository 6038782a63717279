#include "check_failure/check_context.hpp"

#include <cxxabi.h>

#include <utility>

namespace tov {
namespace {
thread_local CheckContextHandle thread_context;
}  // namespace

CheckContextHandle current_check_context() noexcept { return thread_context; }

CheckContextScope::CheckContextScope(CheckContextHandle context) noexcept
    : previous_(std::exchange(thread_context, std::move(context))) {}

CheckContextScope::~CheckContextScope() { thread_context = std::move(previous_); }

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
