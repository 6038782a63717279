#include "process/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "process/raw_output.hpp"

namespace tov {
namespace {

// As many links as the system itself follows before giving up (ELOOP).
constexpr int most_links = 40;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a chain of symbolic links ends at, whether or not anything is
// there yet.
Expected<std::string, std::error_code> link_target(std::string path) {
  for (int link = 0; link <= most_links; ++link) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return path;
      return Unexpected(last_system_error());
    }
    if (!S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(status.st_size) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return Unexpected(last_system_error());
    const std::string text(target.data(), static_cast<std::size_t>(length));
    path = text.starts_with("/") ? text : folder_of(path) + "/" + text;
  }
  return Unexpected(std::error_code(ELOOP, std::system_category()));
}

Expected<void, std::error_code> write_and_close(int fd, std::string_view text) {
  const auto written = write_all(fd, text);
  if (::close(fd) != 0 && written) return Unexpected(last_system_error());
  return written;
}

// A device, FIFO or socket: written in place.
Expected<void, std::error_code> write_in_place(const std::string& path, std::string_view text) {
  const auto opened = open_for_writing(path.c_str());
  if (!opened) return Unexpected(opened.error());
  return write_and_close(*opened, text);
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A regular file or nothing yet: a temporary file beside it, renamed over it.
// The temporary name is short whatever the target's, so that a target name
// at the system's limit still works.
Expected<void, std::error_code> replace_whole(const std::string& path, std::string_view text,
                                              std::optional<mode_t> existing_mode) {
  std::string temporary = folder_of(path) + "/.tov-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Unexpected(last_system_error());
  const auto replaced = [&]() -> Expected<void, std::error_code> {
    if (::fchmod(fd, existing_mode.value_or(new_file_mode())) != 0) {
      const std::error_code error = last_system_error();
      ::close(fd);
      return Unexpected(error);
    }
    if (auto written = write_and_close(fd, text); !written) return written;
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return Unexpected(last_system_error());
    return {};
  }();
  if (!replaced) ::unlink(temporary.c_str());
  return replaced;
}

}  // namespace

Expected<void, std::error_code> write_whole_file(const std::string& path, std::string_view text) {
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) return write_in_place(path, text);
  if (!exists && errno != ENOENT) return Unexpected(last_system_error());
  // A regular file keeps its permissions; for nothing there, or a link to
  // nothing, the file is created where the links end.
  const auto target = link_target(path);
  if (!target) return Unexpected(target.error());
  return replace_whole(*target, text,
                       exists ? std::optional<mode_t>(status.st_mode & 07777) : std::nullopt);
}

}  // namespace tov
