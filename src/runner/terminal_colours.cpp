/*
 * Turns the colour mode and the environment into a Palette that wraps words in terminal escape
 * sequences. choose_palette first decides whether colour is wanted, and only then does
 * find_terminal_description look up TERM, with the mintty entry as fallback. The Palette
 * constructor expands the description once into ready strings, so paint merely joins them. When no
 * description is found, the result is a disabled palette rather than an error.
 */
#include "runner/terminal_colours.hpp"

#include <term.h>

#include "check_failure/process_output.hpp"

namespace tov {
namespace {

// A name that could lead the database lookup to a path outside the database.
bool is_plain_terminal_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::optional<std::string> string_capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr answers -1 for a name that is no string capability and null for one the terminal
  // lacks; both become an empty optional.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return std::string(value);
}

std::optional<TerminalDescription> read_terminal_database(const std::string& name) {
  if (!is_plain_terminal_name(name)) return std::nullopt;
  // With an error pointer the library reports failure instead of printing
  // and exiting.
  int status = 0;
  if (setupterm(name.c_str(), standard_output_fd, &status) != 0 || status != 1) {
    return std::nullopt;
  }
  TerminalDescription description;
  description.colors = tigetnum("colors");
  description.setaf = string_capability("setaf");
  description.setab = string_capability("setab");
  description.sgr0 = string_capability("sgr0");
  description.sgr = string_capability("sgr");
  description.op = string_capability("op");
  // Must come after the last capability is read: it frees the entry the strings were copied from.
  del_curterm(cur_term);
  return description;
}

TerminalDescription mintty_description() {
  TerminalDescription description;
  description.colors = 8;
  description.setaf = "\x1b[3%p1%dm";
  description.setab = "\x1b[4%p1%dm";
  description.sgr0 = "\x1b[0m";
  return description;
}

// Padding ("$<5>", "$<2*/>") is a delay for real terminals, never output.
std::string without_padding(std::string_view sequence) {
  std::string result;
  while (!sequence.empty()) {
    // "a$<5>b" becomes "ab"; a "$<" with no closing ">" ends the loop and stays in the text.
    const std::size_t start = sequence.find("$<");
    const std::size_t end = start == std::string_view::npos ? start : sequence.find('>', start);
    if (end == std::string_view::npos) break;
    result.append(sequence.substr(0, start));
    sequence.remove_prefix(end + 1);
  }
  result.append(sequence);
  return result;
}

}  // namespace

std::optional<TerminalDescription> find_terminal_description(const RunnerEnvironment& environment) {
  if (!environment.term) return std::nullopt;
  if (auto description = read_terminal_database(*environment.term)) return description;
  if (environment.msyscon == "mintty.exe") return mintty_description();
  return std::nullopt;
}

Palette::Palette(const TerminalDescription& description) : enabled_(true) {
  if (description.setaf && description.setab) {
    for (const Colour colour : {Colour::Red, Colour::Green, Colour::Yellow}) {
      const int number = static_cast<int>(colour);
      // Colours are numbered from 0, so Yellow (3) needs at least 4 of them; with colors at -1
      // none is set.
      if (description.colors <= number) continue;
      if (const char* expanded = tiparm(description.setaf->c_str(), number)) {
        foreground_[static_cast<std::size_t>(number)] = without_padding(expanded);
      }
    }
  }
  for (const auto* reset : {&description.sgr0, &description.sgr, &description.op}) {
    if (!*reset) continue;
    // Expanded with every parameter 0, which for sgr means all attributes off.
    if (const char* expanded = tiparm((*reset)->c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0)) {
      reset_ = without_padding(expanded);
    }
    // The first reset defined settles it, even when its expansion fails and reset_ stays empty.
    break;
  }
}

std::string Palette::paint(std::string_view word, Colour colour) const {
  if (!enabled_) return std::string(word);
  // With the mintty entry, Red gives "\x1b[31m", the word, then "\x1b[0m". A colour the terminal
  // lacks adds nothing in front, but the reset still follows.
  return foreground_[static_cast<std::size_t>(colour)] + std::string(word) + reset_;
}

Palette choose_palette(ColourMode mode, bool output_is_terminal, bool capture,
                       const RunnerEnvironment& environment) {
  const bool wanted = mode == ColourMode::Always ||
                      (mode == ColourMode::Auto && output_is_terminal && capture);
  if (!wanted) return {};
  if (const auto description = find_terminal_description(environment)) return Palette(*description);
  return {};
}

}  // namespace tov
