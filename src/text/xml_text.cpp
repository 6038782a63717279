#include "text/xml_text.hpp"

#include "text/utf8.hpp"

namespace tov {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Characters XML 1.0 allows: tab, line feed, carriage return and everything
// from the space up, except U+FFFE and U+FFFF.
bool allowed_in_xml(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character.front());
  if (character.size() == 1) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
  return character != "\xEF\xBF\xBE" && character != "\xEF\xBF\xBF";
}

}  // namespace

std::string xml_text(std::string_view text, bool in_attribute) {
  const std::string valid = to_utf8_lossy(text);
  std::string escaped;
  for (std::string_view rest = valid; !rest.empty();) {
    const std::string_view character = rest.substr(0, utf8_character_length(rest.front()));
    rest.remove_prefix(character.size());
    if (!allowed_in_xml(character)) {
      escaped += replacement;
    } else if (character == "&") {
      escaped += "&amp;";
    } else if (character == "<") {
      escaped += "&lt;";
    } else if (character == ">") {
      escaped += "&gt;";
    } else if (character == "\"") {
      escaped += "&quot;";
    } else if (character == "\r" ||
               (in_attribute && (character == "\n" || character == "\t"))) {
      // As references: a parser would turn them into other white space.
      escaped += "&#" + std::to_string(static_cast<int>(character.front())) + ";";
    } else {
      escaped += character;
    }
  }
  return escaped;
}

}  // namespace tov
