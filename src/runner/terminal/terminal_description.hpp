#pragma once

#include <optional>
#include <string>


namespace tov {

// The capabilities colouring needs, copied out of a terminal description.
struct TerminalDescription {
  int colors = -1;  // -1: not defined
  std::optional<std::string> setaf;
  std::optional<std::string> setab;
  std::optional<std::string> sgr0;
  std::optional<std::string> sgr;
  std::optional<std::string> op;
};

// Eight ANSI colours and a reset: the built-in description for mintty.
TerminalDescription eight_colour_description();

// The description `term` (TERM) names in the terminal database, or the
// built-in one for mintty when `msyscon` (MSYSCON) is "mintty.exe" and TERM
// names none that can be read.
std::optional<TerminalDescription> find_terminal_description(
    const std::optional<std::string>& term, const std::optional<std::string>& msyscon);

}  // namespace tov
