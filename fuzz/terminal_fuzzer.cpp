// Arbitrary terminal capabilities through the palette: whatever a terminal
// description holds, painting a word never crashes, hangs or leaks, and a
// capability that takes a string parameter is never expanded.
//
// Input: the first byte is the "colors" number (255: undefined); the rest are
// NUL-separated values for setaf, setab, sgr0, sgr and op, a field of "-"
// leaving the capability undefined.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/terminal/palette.hpp"

namespace {

std::optional<std::string> next_capability(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view field = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  if (field == "-") return std::nullopt;
  return std::string(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tov::TerminalDescription description;
  description.colors = data[0] == 255 ? -1 : data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  description.setaf = next_capability(input);
  description.setab = next_capability(input);
  description.sgr0 = next_capability(input);
  description.sgr = next_capability(input);
  description.op = next_capability(input);
  const tov::Palette palette(description);
  for (const tov::Colour colour : {tov::Colour::Red, tov::Colour::Green, tov::Colour::Yellow}) {
    (void)palette.paint("ok", colour);
  }
  return 0;
}
