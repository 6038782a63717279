#include "runner/reporting/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "process/raw_output.hpp"
#include "runner/runner_error.hpp"

namespace tov {

OutputFile OutputFile::standard_output(std::string_view error_context) {
  return {standard_output_fd, false, std::string(error_context)};
}

namespace {

[[noreturn]] void throw_system_error(std::string_view error_context, std::error_code error) {
  throw RunnerError(std::string(error_context) + describe_system_error(error));
}

std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

OutputFile OutputFile::create(const std::string& path, std::string_view error_context) {
  // Without O_NONBLOCK, a FIFO that nobody reads would hold the open for
  // ever; with it, that FIFO is an error (ENXIO) and everything else opens
  // as before. Writes then block again, as the report expects.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) throw_system_error(error_context, last_error());
  OutputFile file(fd, true, std::string(error_context));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    throw_system_error(error_context, last_error());
  }
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_), owned_(std::exchange(other.owned_, false)),
      error_context_(std::move(other.error_context_)) {}

OutputFile::~OutputFile() {
  if (owned_) ::close(fd_);
}

void OutputFile::close() {
  if (!std::exchange(owned_, false)) return;
  // Some file systems report a failed write only here.
  if (::close(fd_) != 0) throw_system_error(error_context_, last_error());
}

void OutputFile::write(std::string_view text) {
  std::error_code error;
  if (fd_ == standard_output_fd) {
    std::lock_guard lock(output_mutex());
    error = write_all(fd_, text);
  } else {
    error = write_all(fd_, text);
  }
  if (error) throw_system_error(error_context_, error);
}

}  // namespace tov
