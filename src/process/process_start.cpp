#include "process/process_start.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdlib>

#include "process/thread_identity.hpp"

namespace tov {
namespace {

std::vector<std::string>& arguments() {
  static std::vector<std::string> values;
  return values;
}

// A standard stream closed at start would let the first file opened take its
// number, and the report would land in that file.
void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened == -1) std::abort();
    if (opened != fd) {
      if (dup2(opened, fd) == -1) std::abort();
      ::close(opened);
    }
  }
}

// Runs from the executable's init table, before main and before the static
// initialisers of ordinary priority: glibc hands init-table functions the
// process's arguments, which is how the runner reads them without main's
// help. The entry sits in this file together with process_arguments(), so
// any program that asks for its arguments links it in from the static library.
void start_process(int argc, char** argv, char**) {
  open_closed_standard_streams();
  // A write to a closed pipe, or past the file-size limit, is then an error
  // the runner reports instead of a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  set_thread_name("main");
  for (int index = 0; index < argc; ++index) arguments().emplace_back(argv[index]);
}

[[gnu::used, gnu::section(".init_array.00101")]] void (*const start_process_entry)(
    int, char**, char**) = start_process;

}  // namespace

const std::vector<std::string>& process_arguments() { return arguments(); }

}  // namespace tov
