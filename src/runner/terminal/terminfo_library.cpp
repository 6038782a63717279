#include "runner/terminal/terminfo_library.hpp"

#include <dlfcn.h>

#include <array>

namespace tov {
namespace {

// The names the terminal database library is installed under: the library
// alone where ncurses is split, else ncurses itself, wide or not.
constexpr std::array library_names{"libtinfo.so.6", "libncursesw.so.6", "libncurses.so.6",
                                   "libtinfo.so.5", "libncursesw.so.5", "libncurses.so.5"};

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

std::optional<TerminfoLibrary> load() {
  void* handle = nullptr;
  for (const char* name : library_names) {
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
  }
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
  static const std::optional<TerminfoLibrary> library = load();
  return library ? &*library : nullptr;
}

bool takes_only_numbers(std::string_view capability) {
  // Reads the operators as the expansion does, so that what it takes for an
  // operand is never mistaken for an operator here (in "%p%%l" the "%" is
  // the parameter's number and "%l" an operator). Anything unusual refuses
  // the capability.
  const auto is = [&](std::size_t at, std::string_view set) {
    return at < capability.size() && set.find(capability[at]) != std::string_view::npos;
  };
  constexpr std::string_view digits = "0123456789";
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t at = capability.find('%'); at != std::string_view::npos;
       at = capability.find('%', at)) {
    ++at;
    if (at == capability.size()) return false;
    const char op = capability[at++];
    if (op == 'p') {
      if (!is(at, "123456789")) return false;
      ++at;
    } else if (op == 'P' || op == 'g') {
      if (!is(at, letters)) return false;
      ++at;
    } else if (op == '\'') {
      if (!is(at + 1, "'")) return false;
      at += 2;
    } else if (op == '{') {
      while (is(at, digits)) ++at;
      if (!is(at, "}")) return false;
      ++at;
    } else if (std::string_view("%cdoxX+-*/m&|^=><AO!~i?te;").find(op) != std::string_view::npos) {
      continue;
    } else if (op == ':' || is(at - 1, "-+# .") || is(at - 1, digits)) {
      // A printf-like conversion: flags, width and precision, then a number
      // conversion; %s (a string) refuses.
      while (is(at, "-+# .") || is(at, digits)) ++at;
      if (!is(at, "doxXc")) return false;
      ++at;
    } else {
      return false;  // %s and %l take strings; anything else is unknown
    }
  }
  return true;
}

std::optional<std::string> expand_capability(const std::string& capability, int first) {
  const TerminfoLibrary* library = terminfo_library();
  if (library == nullptr || !takes_only_numbers(capability)) return std::nullopt;
  const char* expanded = library->tiparm(capability.c_str(), first, 0, 0, 0, 0, 0, 0, 0, 0);
  if (expanded == nullptr) return std::nullopt;
  return std::string(expanded);
}

}  // namespace tov
