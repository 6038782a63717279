#pragma once

#include <mutex>
#include <string_view>
#include <system_error>

#include "text/expected.hpp"

namespace tov {

inline constexpr int standard_output_fd = 1;
inline constexpr int standard_error_fd = 2;

// Serialises every write that reaches the process's standard output or
// standard error, so that a process ending on a non-unwinding failure can hold
// both for good. Recursive, because that ending may begin mid-write.
std::recursive_mutex& output_mutex() noexcept;

// Standard output held for one write of the report or of an uncaptured
// stream: C stdio's buffer for it written out first and kept locked, so that
// what a thread printed with printf before comes first and nothing printed
// with it lands inside the write; then output_mutex(). Taken in this order
// only, so that the two locks cannot wait on each other; a process of one
// thread, with nobody to take turns with, takes neither.
class StandardOutputTurn {
 public:
  StandardOutputTurn() noexcept;
  ~StandardOutputTurn();
  StandardOutputTurn(const StandardOutputTurn&) = delete;
  StandardOutputTurn& operator=(const StandardOutputTurn&) = delete;

 private:
  bool taken_;  // the locks, which a process of one thread goes without
};

// Writes out C stdio's buffer for standard output unless another thread
// holds it: for endings that must not wait on anyone.
void flush_c_standard_output_if_free() noexcept;

// Writes all of `bytes` to `fd`, retrying short and interrupted writes and
// waiting while a non-blocking descriptor is full.
Expected<void, std::error_code> write_all(int fd, std::string_view bytes) noexcept;

// After a write to `fd` failed, with errno as it left it: whether to try
// again, the write interrupted or the descriptor full and now writable.
bool write_may_go_on(int fd) noexcept;

// write_all for last words: a report on standard error, or output written as
// the process ends, where a failed write has nowhere left to be told.
void write_best_effort(int fd, std::string_view bytes) noexcept;

// Opens `path` for writing, as open(2) with O_WRONLY, O_CLOEXEC and `flags`,
// except that a FIFO nobody reads is an error at once (ENXIO) instead of a
// wait for ever; writes to what it returns block as usual. Returns the
// descriptor, one of the runner's band, or the system's error.
Expected<int, std::error_code> open_for_writing(const char* path, int flags = 0,
                                                unsigned mode = 0666) noexcept;

// errno as an error code.
[[nodiscard]] std::error_code last_system_error() noexcept;

// "Broken pipe (os error 32)": how system errors read in diagnostics.
std::string describe_system_error(std::error_code error);

}  // namespace tov
