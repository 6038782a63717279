#include "runner/terminal/terminal_description.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// Every folder the terminal library may search, in its order: TERMINFO,
// ~/.terminfo, each of TERMINFO_DIRS (an empty entry is the system's), then
// the system's. Read from the environment here because the library reads
// them so itself.
std::vector<std::string> terminal_database_folders() {
  constexpr std::array<std::string_view, 3> system_folders{"/etc/terminfo", "/lib/terminfo",
                                                           "/usr/share/terminfo"};
  std::vector<std::string> folders;
  if (const char* terminfo = std::getenv("TERMINFO")) folders.emplace_back(terminfo);
  if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest(list);
    for (;;) {
      const std::size_t end = rest.find(':');
      const std::string_view folder = rest.substr(0, end);
      if (folder.empty()) {
        folders.insert(folders.end(), system_folders.begin(), system_folders.end());
      } else {
        folders.emplace_back(folder);
      }
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  folders.insert(folders.end(), system_folders.begin(), system_folders.end());
  return folders;
}

// True when every file the library could open for `name` is a regular file
// or absent. It goes on past a description it cannot use, so every folder
// counts; opening a FIFO or a device would wait for ever.
bool descriptions_are_regular_files(const std::string& name) {
  char hexadecimal[3];
  std::snprintf(hexadecimal, sizeof hexadecimal, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : terminal_database_folders()) {
    for (const std::string& leaf : {std::string(1, name[0]), std::string(hexadecimal)}) {
      const std::string path = folder + "/" + leaf + "/" + name;
      struct stat status {};
      if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return false;
    }
  }
  return true;
}

std::optional<TerminalDescription> read_terminal_database(const std::string& name) {
  if (!is_plain_terminal_name(name) || !descriptions_are_regular_files(name)) return std::nullopt;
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
