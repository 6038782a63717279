/*
 * Loads the terminfo library at run time and expands capability strings with it, so callers must
 * cope with its absence. The functions are looked up once and shared by later calls. Expansion
 * passes numbers alone, so a capability is scanned first and refused if it wants a string.
 */
#include "runner/reporting/terminfo_library.hpp"

#include <dlfcn.h>

#include <cctype>

namespace tov {
namespace {

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// Gives all six functions or nothing, so a caller never meets a null one. The handle stays open
// because the pointers lead into the library.
std::optional<TerminfoLibrary> load() {
  void* handle = dlopen(TOV_TINFO_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  TerminfoLibrary library{};
  const bool complete = bind(handle, "setupterm", library.setupterm) &&
                        bind(handle, "tigetnum", library.tigetnum) &&
                        bind(handle, "tigetstr", library.tigetstr) &&
                        bind(handle, "set_curterm", library.set_curterm) &&
                        bind(handle, "del_curterm", library.del_curterm) &&
                        bind(handle, "tiparm", library.tiparm);
  if (!complete) return std::nullopt;
  return library;
}

}  // namespace

const TerminfoLibrary* terminfo_library() {
  // Loaded on the first call; a failure is remembered too and not retried.
  static const std::optional<TerminfoLibrary> library = load();
  return library ? &*library : nullptr;
}

bool takes_only_numbers(std::string_view capability) {
  for (std::size_t at = capability.find('%'); at != std::string_view::npos;
       at = capability.find('%', at)) {
    ++at;
    // "%%" is a literal percent sign, skipped whole so that "%%s" is not taken for a string
    // conversion.
    if (at < capability.size() && capability[at] == '%') {
      ++at;
      continue;
    }
    // A printf-like conversion: optional ':', flags, width and precision,
    // then its letter. %s prints a string parameter, %l measures one.
    if (at < capability.size() && capability[at] == ':') ++at;
    // In "%:-5s" this passes '-' and '5' and stops at 's', which refuses the capability.
    while (at < capability.size() &&
           (std::string_view("-+# .").find(capability[at]) != std::string_view::npos ||
            std::isdigit(static_cast<unsigned char>(capability[at])) != 0)) {
      ++at;
    }
    if (at < capability.size() && (capability[at] == 's' || capability[at] == 'l')) return false;
  }
  return true;
}

std::optional<std::string> expand_capability(const std::string& capability, int first) {
  const TerminfoLibrary* library = terminfo_library();
  if (library == nullptr || !takes_only_numbers(capability)) return std::nullopt;
  // A %s here would make the library follow a number as a pointer.
  const char* expanded = library->tiparm(capability.c_str(), first, 0, 0, 0, 0, 0, 0, 0, 0);
  if (expanded == nullptr) return std::nullopt;
  // Copied because the library may reuse its buffer on the next call.
  return std::string(expanded);
}

}  // namespace tov
