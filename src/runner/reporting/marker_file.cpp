#include "runner/reporting/marker_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "process/raw_output.hpp"
#include "runner/reporting/output_file.hpp"

namespace tov {
void touch_marker(const std::string& path, std::string_view error_context) {
  const auto opened = open_for_writing(path.c_str(), O_CREAT);
  if (!opened) throw_output_error(error_context, opened.error());
  const int fd = *opened;
  std::error_code error;
  if (::futimens(fd, nullptr) != 0) error = last_system_error();
  if (::close(fd) != 0 && !error) error = last_system_error();
  if (error) throw_output_error(error_context, error);
}

void remove_marker(const std::string& path, std::string_view error_context) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw_output_error(error_context, last_system_error());
  }
}

}  // namespace tov
