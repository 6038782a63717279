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

OutputFile OutputFile::create(const std::string& path, std::string_view error_context) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw RunnerError(std::string(error_context) +
                      describe_system_error({errno, std::system_category()}));
  }
  return {fd, true, std::string(error_context)};
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_), owned_(std::exchange(other.owned_, false)),
      error_context_(std::move(other.error_context_)) {}

OutputFile::~OutputFile() {
  if (owned_) ::close(fd_);
}

void OutputFile::write(std::string_view text) {
  std::error_code error;
  if (fd_ == standard_output_fd) {
    std::lock_guard lock(output_mutex());
    error = write_all(fd_, text);
  } else {
    error = write_all(fd_, text);
  }
  if (error) throw RunnerError(error_context_ + describe_system_error(error));
}

}  // namespace tov
