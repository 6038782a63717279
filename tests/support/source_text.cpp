/*
 * Finds where a piece of text stands in a source file, so that a test can work out the location a
 * failure report must name. position_in_source loads the file through source_text and turns the
 * first match into a line and column, and call_location moves that column to where the compiler in
 * use points. The file is read anew on each call.
 */
#include "support/source_text.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tov::testing {

std::string source_text(std::string_view relative_path) {
  std::ifstream file(std::string(TOV_SOURCE_DIR) + "/" + std::string(relative_path),
                     std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + std::string(relative_path));
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TextPosition position_in_source(std::string_view relative_path, std::string_view needle) {
  const std::string text = source_text(relative_path);
  const std::size_t offset = text.find(needle);
  if (offset == std::string::npos) {
    throw std::runtime_error(std::string(needle) + " not found in " + std::string(relative_path));
  }
  const std::size_t line_start = text.rfind('\n', offset);
  // With the last newline at offset 10, a match at 13 is in column 3; on the first line there is
  // no newline and offsets merely shift by one.
  const std::size_t column = line_start == std::string::npos ? offset + 1 : offset - line_start;
  const auto line = static_cast<std::size_t>(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1);
  return {line, column};
}

std::string call_location(std::string_view relative_path, std::string_view call) {
  const TextPosition position = position_in_source(relative_path, call);
#if defined(__clang__)
  // Clang names the start of the whole callee, its qualifiers (`tov::`) too.
  const std::string text = source_text(relative_path);
  std::size_t start = text.find(call);
  const auto in_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == ':';
  };
  std::size_t column = position.column;
  // Found from `check_equal` on, a call written with `tov::` moves five columns left. A newline is
  // no name character, so the walk stays on its line.
  while (start > 0 && in_name(text[start - 1])) {
    --start;
    --column;
  }
#else
  // `call` must hold its opening parenthesis: `tov::check_equal(1, 2)` at column 10 gives 10 + 16
  // = 26.
  const std::size_t column = position.column + call.find('(');
#endif
  return std::string(relative_path) + ":" + std::to_string(position.line) + ":" +
         std::to_string(column);
}

}  // namespace tov::testing
