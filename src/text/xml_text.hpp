#pragma once

#include <string>
#include <string_view>

namespace tov {

// `text` fit for XML character data, or an attribute value: invalid UTF-8 and
// characters XML 1.0 cannot hold become U+FFFD; markup characters are
// escaped, and so are the line ends and tabs a parser would not keep.
std::string xml_text(std::string_view text, bool in_attribute = false);

}  // namespace tov
