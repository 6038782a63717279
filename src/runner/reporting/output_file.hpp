#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tov {

// How errors of the report's and the listing's destinations begin.
inline constexpr std::string_view standard_output_error = "failed to write to standard output: ";
inline constexpr std::string_view listing_error = "io error when listing tests: ";

// Standard output or a file the runner writes its report, listing or log to.
// Every write goes straight to the descriptor (nothing is left buffered),
// except to a file written whole, and a failed open or write throws
// RunnerError("<error_context><system error>").
// Throws RunnerError("<error_context><system error>").
[[noreturn]] void throw_output_error(std::string_view error_context, std::error_code error);

class OutputFile {
 public:
  static OutputFile standard_output(std::string_view error_context);
  // Creates `path`, or empties it when it exists.
  static OutputFile create(const std::string& path, std::string_view error_context);
  // `path` holds `placeholder` from now on, and what was written, whole, from
  // close() on: both are written by write_whole_file, so a reader never sees
  // a part of either.
  static OutputFile written_whole(const std::string& path, std::string_view placeholder,
                                  std::string_view error_context);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  void write(std::string_view text);
  // Closes a file the runner opened, throwing as a failed write does; the
  // destructor closes one that was not closed, without a word.
  void close();

 private:
  OutputFile(int fd, bool owned, std::string error_context)
      : fd_(fd), owned_(owned), error_context_(std::move(error_context)) {}

  int fd_;
  bool owned_;
  std::string error_context_;
  std::optional<std::string> whole_path_;  // a file written whole, at close()
  std::string pending_;                    // what it will hold

};

}  // namespace tov
