// Preloaded into a program under test (LD_PRELOAD): closing a file whose
// name ends in ".close-fails" closes it and then reports EIO, as a network
// file system does when a write fails late.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const auto real_close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target);
  const int result = real_close(fd);
  if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)).ends_with(".close-fails")) {
    errno = EIO;
    return -1;
  }
  return result;
}
