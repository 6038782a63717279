#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Who the calling thread is, as failure reports name it.
namespace tov {

// Names the calling thread until it is named again or cleared; the text
// must stay valid that long.
void set_thread_name(std::string_view name);
void clear_thread_name();
// "<unnamed>" for a thread that was never given a name.
std::string thread_display_name();
// The same without allocating, for a signal handler on this thread.
std::string_view thread_display_name_view() noexcept;

// The operating system's numeric id of the calling thread.
std::uint64_t os_thread_id() noexcept;

}  // namespace tov
