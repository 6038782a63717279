#include "process/raw_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/single_threaded.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "process/forked_child.hpp"
#include "process/runner_descriptors.hpp"

namespace tov {

std::recursive_mutex& output_mutex() noexcept {
  static std::recursive_mutex mutex;
  // A forked child has its own: the run's may be held by a thread the child
  // does not have, and would never be released there.
  static std::recursive_mutex forked_childs;
  return in_forked_child() ? forked_childs : mutex;
}

StandardOutputTurn::StandardOutputTurn() noexcept : taken_(__libc_single_threaded == 0) {
  // A process of one thread has nobody to take turns with; its locks would
  // be writes to pages each fork of an isolated run shares.
  if (taken_) ::flockfile(stdout);
  // Held, the buffer cannot fill behind the look; most turns find it empty.
  if (::__fpending(stdout) != 0) std::fflush(stdout);
  if (taken_) output_mutex().lock();
}

StandardOutputTurn::~StandardOutputTurn() {
  if (!taken_) return;
  output_mutex().unlock();
  ::funlockfile(stdout);
}

void flush_c_standard_output_if_free() noexcept {
  if (::ftrylockfile(stdout) != 0) return;
  std::fflush(stdout);
  ::funlockfile(stdout);
}

Expected<void, std::error_code> write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (!write_may_go_on(fd)) return Unexpected(last_system_error());
  }
  return {};
}

bool write_may_go_on(int fd) noexcept {
  if (errno == EINTR) return true;
  // A descriptor someone else left non-blocking (a CI wrapper's pipe, a
  // terminal, a socket a check made so) is full, not broken: wait until the
  // reader makes room.
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    pollfd writable{fd, POLLOUT, 0};
    return ::poll(&writable, 1, -1) >= 0 || errno == EINTR;
  }
  return false;
}

void write_best_effort(int fd, std::string_view bytes) noexcept {
  [[maybe_unused]] const auto dropped = write_all(fd, bytes);
}

Expected<int, std::error_code> open_for_writing(const char* path, int flags,
                                                unsigned mode) noexcept {
  const int opened = ::open(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK | flags, mode);
  if (opened < 0) return Unexpected(last_system_error());
  const int fd = above_checks(opened);
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const std::error_code error = last_system_error();
    ::close(fd);
    return Unexpected(error);
  }
  return fd;
}

std::error_code last_system_error() noexcept { return {errno, std::system_category()}; }

std::string describe_system_error(std::error_code error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace tov
