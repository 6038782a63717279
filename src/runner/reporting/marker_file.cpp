/*
 * Creates marker files and removes the one that belongs to this run. Touching accepts an existing
 * file, while PrematureExitMarker records a path only if its own exclusive open made the file, and
 * remove() relies on that record.
 */
#include "runner/reporting/marker_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "process/raw_output.hpp"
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
  // O_EXCL: whatever is already there, even a symbolic link to nowhere, is
  // not ours to open, and so not ours to remove later.
  const auto opened = open_for_writing(path.c_str(), O_CREAT | O_EXCL);
  PrematureExitMarker marker;
  marker.error_context_ = error_context;
  if (!opened) {
    if (opened.error() == std::errc::file_exists) return marker;
    throw_output_error(error_context, opened.error());
  }
  marker.created_ = path;
  if (::close(*opened) != 0) throw_output_error(error_context, last_system_error());
  return marker;
}

void PrematureExitMarker::remove() {
  // The path is forgotten before unlinking, so a second call does nothing even if the first one
  // threw.
  const auto path = std::exchange(created_, std::nullopt);
  if (path && ::unlink(path->c_str()) != 0 && errno != ENOENT) {
    throw_output_error(error_context_, last_system_error());
  }
}

}  // namespace tov
