// Preloaded into a program under test (LD_PRELOAD): every fork fails with
// EAGAIN, as it does when the user's process limit (ulimit -u) is reached,
// which no root user meets.

#include <unistd.h>

#include <cerrno>

extern "C" pid_t fork() {
  errno = EAGAIN;
  return -1;
}
