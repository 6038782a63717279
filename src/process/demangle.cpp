/*
 * Has the C++ ABI library allocate the readable name, copies it and frees it; a failure returns
 * the symbol as given.
 */
#include "process/demangle.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tov {

std::string demangle(const char* symbol) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(symbol);
}

}  // namespace tov
