#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tov {

// The terminal database library, loaded the first time colour is wanted, so
// that a run that never colours never pays for loading it. The functions are
// declared here as the library's <term.h> declares them, so that building
// the runner needs no development package of the library.
struct TerminfoLibrary {
  struct Terminal;  // the library's TERMINAL, only ever passed back to it

  int (*setupterm)(const char* name, int fd, int* status);
  int (*tigetnum)(const char* capability);
  char* (*tigetstr)(const char* capability);
  Terminal* (*set_curterm)(Terminal* terminal);
  int (*del_curterm)(Terminal* terminal);
  char* (*tiparm)(const char* capability, ...);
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
