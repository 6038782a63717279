#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Who the calling thread is, as failure reports name it.
namespace tov {

void set_thread_name(std::optional<std::string> name);
// "<unnamed>" for a thread that was never given a name.
std::string thread_display_name();

// The operating system's numeric id of the calling thread.
std::uint64_t os_thread_id() noexcept;

}  // namespace tov
