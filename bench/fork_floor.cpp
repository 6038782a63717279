// The floor of a child process per check: SCALE_CHECKS children, each
// forked, ending at once and reaped, at most WIDTH (the first argument,
// default 1) at a time, the oldest reaped first. Plain C calls alone.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "scale_checks.hpp"

int main(int argc, char** argv) {
  const std::size_t count = scale::check_count();
  const std::size_t width = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
  std::deque<pid_t> running;
  for (std::size_t index = 0; index < count; ++index) {
    if (running.size() == width) {
      waitpid(running.front(), nullptr, 0);
      running.pop_front();
    }
    const pid_t child = fork();
    if (child < 0) {
      std::fputs("fork_floor: fork failed\n", stderr);
      return 1;
    }
    if (child == 0) _exit(0);
    running.push_back(child);
  }
  for (const pid_t child : running) waitpid(child, nullptr, 0);
}
