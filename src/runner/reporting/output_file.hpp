#pragma once

#include <string>
#include <string_view>

namespace tov {

// How errors of the report's and the listing's destinations begin.
inline constexpr std::string_view standard_output_error = "failed to write to standard output: ";
inline constexpr std::string_view listing_error = "io error when listing tests: ";

// Standard output or a file the runner writes its report, listing or log to.
// Every write goes straight to the descriptor (nothing is left buffered), and
// a failed open or write throws RunnerError("<error_context><system error>").
class OutputFile {
 public:
  static OutputFile standard_output(std::string_view error_context);
  // Creates `path`, or empties it when it exists.
  static OutputFile create(const std::string& path, std::string_view error_context);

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
};

}  // namespace tov
