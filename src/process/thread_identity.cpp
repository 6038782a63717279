#include "process/thread_identity.hpp"

#include <unistd.h>

#include <utility>

namespace tov {
namespace {
thread_local std::optional<std::string> thread_name;
}  // namespace

void set_thread_name(std::optional<std::string> name) { thread_name = std::move(name); }

std::string thread_display_name() { return std::string(thread_display_name_view()); }

std::string_view thread_display_name_view() noexcept {
  return thread_name ? std::string_view(*thread_name) : std::string_view("<unnamed>");
}

std::uint64_t os_thread_id() noexcept { return static_cast<std::uint64_t>(gettid()); }

}  // namespace tov
