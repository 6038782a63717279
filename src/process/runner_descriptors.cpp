#include "process/runner_descriptors.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace tov {
namespace {

constexpr int lowest_floor = 100;

// One above the highest descriptor open now, as /proc lists them; 0 when it
// cannot be read.
int above_every_open_descriptor() noexcept {
  DIR* const listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return 0;
  int above = 0;
  while (const dirent* entry = ::readdir(listing)) {
    int fd = -1;
    const char* const name = entry->d_name;
    const auto [end, error] = std::from_chars(name, name + std::strlen(name), fd);
    if (error == std::errc() && *end == '\0' && fd != ::dirfd(listing)) above = std::max(above, fd + 1);
  }
  ::closedir(listing);
  return above;
}

int moved(int fd, int to) noexcept {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, to);
  if (copy < 0) return fd;
  ::close(fd);
  return copy;
}

}  // namespace

int runner_descriptor_floor() noexcept {
  static const int floor = std::max(lowest_floor, above_every_open_descriptor());
  return floor;
}

int above_checks(int fd) noexcept {
  // The floor itself is left for the channel a child keeps.
  return fd < 0 ? fd : moved(fd, runner_descriptor_floor() + 1);
}

int at_band_floor(int fd) noexcept { return fd < 0 ? fd : moved(fd, runner_descriptor_floor()); }

void close_band_but(int kept) noexcept {
  // Through syscall(2), as the rest of a child's start: a libc function the
  // child calls first costs it a page fault.
  const int floor = runner_descriptor_floor();
  if (kept < floor) {
    ::syscall(SYS_close_range, floor, UINT_MAX, 0);
    return;
  }
  if (kept > floor) ::syscall(SYS_close_range, floor, kept - 1, 0);
  ::syscall(SYS_close_range, kept + 1, UINT_MAX, 0);
}

}  // namespace tov
