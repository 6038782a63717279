/*
 * Works out where a piece of text stands in a source file, so that expected locations follow the
 * source as it is edited. Each lookup reads the whole file again below TOV_SOURCE_DIR.
 */
#include "support/source_text.hpp"

#include <algorithm>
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
  // With the last line break at offset 10 and the match at 13, the column is 3. The first line has
  // no break before it, so offset 0 becomes column 1.
  const std::size_t column = line_start == std::string::npos ? offset + 1 : offset - line_start;
  const auto line = static_cast<std::size_t>(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1);
  return {line, column};
}

std::string call_location(std::string_view relative_path, std::string_view call) {
  const TextPosition position = position_in_source(relative_path, call);
#if defined(__clang__)
  const std::size_t column = position.column;
#else
  // A call f(1) at column 5 gives 6; the text has to contain a parenthesis.
  const std::size_t column = position.column + call.find('(');
#endif
  return std::string(relative_path) + ":" + std::to_string(position.line) + ":" +
         std::to_string(column);
}

}  // namespace tov::testing
