// Apart from the other value texts, so that a program whose assertions show
// no streamed value never links the string streams.

#include <cxxabi.h>

#include <exception>
#include <sstream>
#include <typeinfo>

#include "process/demangle.hpp"
#include "tov/check_failure.hpp"
#include "tov/value_text.hpp"

namespace tov {
namespace {

// Inside a catch handler: why the value could not be shown, in the
// exception's own words when it has any.
std::string unprintable_reason(const std::type_info& type) {
  try {
    throw;
  } catch (const std::exception& exception) {
    if (*exception.what() != '\0') return exception.what();
  } catch (...) {
    // Only std::exception carries a text.
  }
  return "an exception of type " + demangle(type.name());
}

}  // namespace

std::string streamed_text(void (*write)(std::ostream&, const void*), const void* value) {
  std::ostringstream stream;
  // A value that cannot be shown must not cost the assertion its own report.
  try {
    write(stream, value);
  } catch (const CheckFailure&) {
    throw;  // already reported where it was raised: it is the check's failure
  } catch (...) {
    // pthread_exit's unwinding has no C++ type and must go on.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) throw;
    return "<unprintable: " + unprintable_reason(*type) + ">";
  }
  std::string text = std::move(stream).str();
  if (text.empty()) return "<unprintable: operator<< wrote nothing>";
  return text;
}

}  // namespace tov
