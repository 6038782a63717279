#pragma once

#include <term.h>

#include <optional>
#include <string>
#include <string_view>

namespace tov {

// The terminal database library, loaded the first time colour is wanted, so
// that a run that never colours never pays for loading it.
struct TerminfoLibrary {
  decltype(&::setupterm) setupterm;
  decltype(&::tigetnum) tigetnum;
  decltype(&::tigetstr) tigetstr;
  decltype(&::set_curterm) set_curterm;
  decltype(&::del_curterm) del_curterm;
  decltype(&::tiparm) tiparm;
};

// Null when the library cannot be loaded: then nothing is coloured.
const TerminfoLibrary* terminfo_library();

// True when every parameter `capability` uses is a number and every operator
// is one the expansion knows. The expansion reads a string parameter as a
// pointer, so a description from outside that asks for one (%s, %l) is never
// expanded.
bool takes_only_numbers(std::string_view capability);

// `capability` expanded with its first parameter set to `first` (the colour
// number; the others stay 0), or nothing when it cannot be expanded safely.
std::optional<std::string> expand_capability(const std::string& capability, int first = 0);

}  // namespace tov
