#include "runner/terminal/terminal_description.hpp"

#include "process/raw_output.hpp"
#include "runner/terminal/terminfo_library.hpp"

namespace tov {
namespace {

// A name that cannot lead the database lookup to a path outside the
// database: not empty, and holding no "/" and no "..".
bool is_plain_terminal_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::optional<std::string> string_capability(const TerminfoLibrary& library, const char* name) {
  const char* value = library.tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return std::string(value);
}

std::optional<TerminalDescription> read_terminal_database(const std::string& name) {
  if (!is_plain_terminal_name(name)) return std::nullopt;
  const TerminfoLibrary* library = terminfo_library();
  if (library == nullptr) return std::nullopt;
  // With an error pointer the library reports failure instead of printing
  // and exiting.
  int status = 0;
  if (library->setupterm(name.c_str(), standard_output_fd, &status) != 0 || status != 1) {
    return std::nullopt;
  }
  TerminalDescription description;
  description.colors = library->tigetnum("colors");
  description.setaf = string_capability(*library, "setaf");
  description.setab = string_capability(*library, "setab");
  description.sgr0 = string_capability(*library, "sgr0");
  description.sgr = string_capability(*library, "sgr");
  description.op = string_capability(*library, "op");
  library->del_curterm(library->set_curterm(nullptr));
  return description;
}

}  // namespace

TerminalDescription eight_colour_description() {
  TerminalDescription description;
  description.colors = 8;
  description.setaf = "\x1b[3%p1%dm";
  description.setab = "\x1b[4%p1%dm";
  description.sgr0 = "\x1b[0m";
  return description;
}

std::optional<TerminalDescription> find_terminal_description(
    const std::optional<std::string>& term, const std::optional<std::string>& msyscon) {
  if (!term) return std::nullopt;
  if (auto description = read_terminal_database(*term)) return description;
  if (msyscon == "mintty.exe") return eight_colour_description();
  return std::nullopt;
}

}  // namespace tov
