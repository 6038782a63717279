/* The floor of a child process per check: SCALE_CHECKS children (1,000
   without it), each forked, ending at once and reaped, at most WIDTH (the
   first argument, default 1) at a time, the oldest reaped first. A C
   program on libc alone, so that no library of the runner's adds to what
   each fork copies. */

#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* const text = getenv("SCALE_CHECKS");
  const size_t count = text != NULL ? strtoul(text, NULL, 10) : 1000;
  const size_t width = argc > 1 ? strtoul(argv[1], NULL, 10) : 1;
  if (width == 0) return 1;
  pid_t* const running = calloc(width, sizeof *running);
  if (running == NULL) return 1;
  size_t oldest = 0;
  size_t alive = 0;
  for (size_t index = 0; index < count; ++index) {
    if (alive == width) {
      waitpid(running[oldest], NULL, 0);
      oldest = (oldest + 1) % width;
      --alive;
    }
    const pid_t child = fork();
    if (child < 0) {
      fputs("fork_floor: fork failed\n", stderr);
      return 1;
    }
    if (child == 0) _exit(0);
    running[(oldest + alive) % width] = child;
    ++alive;
  }
  for (; alive > 0; --alive, oldest = (oldest + 1) % width) waitpid(running[oldest], NULL, 0);
  free(running);
  return 0;
}
