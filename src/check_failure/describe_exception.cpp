// Naming the exception being handled, as reports name one that is not a
// check failure.

#include <cxxabi.h>

#include <exception>
#include <string>
#include <typeinfo>

#include "process/demangle.hpp"
#include "tov/check_failure.hpp"

namespace tov {

std::string describe_current_exception() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string description =
      "uncaught exception of type " + (type != nullptr ? demangle(type->name()) : "unknown");
  try {
    throw;
  } catch (const std::exception& exception) {
    description += std::string(": ") + exception.what();
  } catch (...) {
    // Only std::exception carries a text to add.
  }
  return description;
}

}  // namespace tov
