#pragma once

#include <string>

namespace tov {

// The readable form of a mangled C++ name, or the name itself when it is not one.
std::string demangle(const char* symbol);

}  // namespace tov
