#include "runner/reporting/marker_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "process/raw_output.hpp"
#include "process/runner_descriptors.hpp"
#include "runner/reporting/output_file.hpp"

namespace tov {
void touch_marker(const std::string& path, std::string_view error_context) {
  const auto opened = open_for_writing(path.c_str(), O_CREAT);
  if (!opened) throw_output_error(error_context, opened.error());
  const int fd = *opened;
  std::error_code error;
  // Opening an existing file does not change its time, so it is set explicitly. The descriptor is
  // closed even if this fails, and the first error is the one reported.
  if (::futimens(fd, nullptr) != 0) error = last_system_error();
  if (::close(fd) != 0 && !error) error = last_system_error();
  if (error) throw_output_error(error_context, error);
}

PrematureExitMarker PrematureExitMarker::create(const std::string& path,
                                                std::string_view error_context) {
  PrematureExitMarker marker;
  marker.error_context_ = error_context;
  // O_EXCL: whatever is already there, even a symbolic link to nowhere, is
  // not ours to open, and so not ours to remove later. Read-only: a check's
  // stray write to the descriptor lands nowhere, and in the runner's band
  // a check's child does not hold it.
  const int opened = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (opened < 0) {
    if (errno == EEXIST) return marker;
    throw_output_error(error_context, last_system_error());
  }
  marker.held_.reset(above_checks(opened));
  struct stat made {};
  if (::fstat(marker.held_.get(), &made) != 0) throw_output_error(error_context, last_system_error());
  marker.created_ = path;
  marker.device_ = made.st_dev;
  marker.inode_ = made.st_ino;
  return marker;
}

void PrematureExitMarker::remove() {
  const auto path = std::exchange(created_, std::nullopt);
  if (!path) return;
  struct stat there {};
  const bool ours = ::lstat(path->c_str(), &there) == 0 && there.st_dev == device_ &&
                    there.st_ino == inode_;
  const std::error_code error = !ours || ::unlink(path->c_str()) == 0 || errno == ENOENT
                                    ? std::error_code()
                                    : last_system_error();
  held_.reset();
  if (error) throw_output_error(error_context_, error);
}

}  // namespace tov
