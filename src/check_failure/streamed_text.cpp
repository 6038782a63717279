// Apart from the other value texts, so that a program whose assertions show
// no streamed value never links the string streams.

#include <sstream>

#include "tov/value_text.hpp"

namespace tov {

std::string streamed_text(void (*write)(std::ostream&, const void*), const void* value) {
  std::ostringstream stream;
  write(stream, value);
  return std::move(stream).str();
}

}  // namespace tov
