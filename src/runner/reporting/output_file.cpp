/*
 * Sends text to standard output, to an opened file, or to a file replaced as a whole. In the first
 * two cases write() goes to the descriptor at once; in the third it gathers text in pending_, and
 * only close() puts that in place of the placeholder. whole_path_ tells the modes apart, and
 * owned_ says whether the descriptor is this object's to close.
 */
#include "runner/reporting/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <variant>

#include "process/raw_output.hpp"
#include "process/whole_file.hpp"
#include "runner/runner_error.hpp"

namespace tov {

OutputFile OutputFile::standard_output(std::string_view error_context) {
  return {standard_output_fd, false, std::string(error_context)};
}

void throw_output_error(std::string_view error_context, std::error_code error) {
  throw RunnerError(std::string(error_context) + describe_system_error(error));
}

OutputFile OutputFile::create(const std::string& path, std::string_view error_context) {
  const auto opened = open_for_writing(path.c_str(), O_CREAT | O_TRUNC);
  if (!opened) throw_output_error(error_context, opened.error());
  return {*opened, true, std::string(error_context)};
}

OutputFile OutputFile::written_whole(const std::string& path, std::string_view placeholder,
                                     std::string_view error_context) {
  if (const auto written = write_whole_file(path, placeholder); !written) {
    throw_output_error(error_context, written.error());
  }
  // There is no descriptor in this mode; whole_path_, set next, keeps write() and close() away
  // from the -1.
  OutputFile file(-1, false, std::string(error_context));
  file.whole_path_ = path;
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_), owned_(std::exchange(other.owned_, false)),
      error_context_(std::move(other.error_context_)),
      whole_path_(std::exchange(other.whole_path_, std::nullopt)),
      pending_(std::move(other.pending_)) {}

OutputFile::~OutputFile() {
  // Text still pending is not written here: without close(), a file written whole keeps its
  // placeholder.
  if (owned_) ::close(fd_);
}

void OutputFile::close() {
  if (const auto path = std::exchange(whole_path_, std::nullopt)) {
    if (const auto written = write_whole_file(*path, pending_); !written) {
      throw_output_error(error_context_, written.error());
    }
    return;
  }
  // The flag is cleared before closing, so the destructor does not close the descriptor again if
  // this throws.
  if (!std::exchange(owned_, false)) return;
  // Some file systems report a failed write only here.
  if (::close(fd_) != 0) throw_output_error(error_context_, last_system_error());
}

void OutputFile::write(std::string_view text) {
  if (whole_path_) {
    pending_ += text;
    return;
  }
  const auto written = [&] {
    if (fd_ != standard_output_fd) return write_all(fd_, text);
    // The turn is held until write_all has returned.
    const StandardOutputTurn turn;
    return write_all(fd_, text);
  }();
  if (!written) throw_output_error(error_context_, written.error());
}

}  // namespace tov
