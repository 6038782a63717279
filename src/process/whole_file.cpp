#include "process/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <variant>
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
std::variant<std::string, std::error_code> link_target(std::string path) {
  for (int link = 0; link <= most_links; ++link) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return path;
      return last_system_error();
    }
    if (!S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(status.st_size) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return last_system_error();
    const std::string text(target.data(), static_cast<std::size_t>(length));
    path = text.starts_with("/") ? text : folder_of(path) + "/" + text;
  }
  return std::error_code(ELOOP, std::system_category());
}

std::error_code write_and_close(int fd, std::string_view text) {
  std::error_code error = write_all(fd, text);
  if (::close(fd) != 0 && !error) error = last_system_error();
  return error;
}

// A device, FIFO or socket: written in place.
std::error_code write_in_place(const std::string& path, std::string_view text) {
  const auto opened = open_for_writing(path.c_str());
  if (const auto* error = std::get_if<std::error_code>(&opened)) return *error;
  return write_and_close(std::get<int>(opened), text);
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A regular file or nothing yet: a temporary file beside it, renamed over it.
// The temporary name is short whatever the target's, so that a target name
// at the system's limit still works.
std::error_code replace_whole(const std::string& path, std::string_view text,
                              std::optional<mode_t> existing_mode) {
  std::string temporary = folder_of(path) + "/.tov-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return last_system_error();
  std::error_code error;
  if (::fchmod(fd, existing_mode.value_or(new_file_mode())) != 0) error = last_system_error();
  if (!error) {
    error = write_and_close(fd, text);
  } else {
    ::close(fd);
  }
  if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) error = last_system_error();
  if (error) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

std::error_code write_whole_file(const std::string& path, std::string_view text) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return write_in_place(path, text);
    const auto target = link_target(path);
    if (const auto* error = std::get_if<std::error_code>(&target)) return *error;
    return replace_whole(std::get<std::string>(target), text, status.st_mode & 07777);
  }
  if (errno != ENOENT) return last_system_error();
  // Nothing there, or a link to nothing: the file is created where the
  // links end.
  const auto target = link_target(path);
  if (const auto* error = std::get_if<std::error_code>(&target)) return *error;
  return replace_whole(std::get<std::string>(target), text, std::nullopt);
}

}  // namespace tov
