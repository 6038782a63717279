#include "process/thread_identity.hpp"

#include <unistd.h>

namespace tov {
namespace {
// A view, not a string: a thread_local with a destructor would cost every
// thread a clean-up registration at its first name.
thread_local std::string_view thread_name;
thread_local bool thread_named = false;
}  // namespace

void set_thread_name(std::string_view name) {
  thread_name = name;
  thread_named = true;
}

void clear_thread_name() {
  thread_named = false;
  thread_name = {};
}

std::string thread_display_name() { return std::string(thread_display_name_view()); }

std::string_view thread_display_name_view() noexcept {
  return thread_named ? thread_name : std::string_view("<unnamed>");
}

std::uint64_t os_thread_id() noexcept { return static_cast<std::uint64_t>(gettid()); }

}  // namespace tov
