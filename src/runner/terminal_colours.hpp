#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "runner/environment.hpp"
#include "runner/run_settings.hpp"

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

// The description TERM names in the terminal database, or the built-in one
// for mintty (MSYSCON=mintty.exe) when TERM names none that can be read.
std::optional<TerminalDescription> find_terminal_description(const RunnerEnvironment& environment);

enum class Colour { Red = 1, Green = 2, Yellow = 3 };

// Paints result words; a default palette leaves them plain.
class Palette {
 public:
  Palette() = default;
  explicit Palette(const TerminalDescription& description);

  std::string paint(std::string_view word, Colour colour) const;

 private:
  bool enabled_ = false;
  std::array<std::string, 4> foreground_;  // by colour number; empty when not to be set
  std::string reset_;
};

// Colour only where the mode wants it and a description allows it.
Palette choose_palette(ColourMode mode, bool output_is_terminal, bool capture,
                       const RunnerEnvironment& environment);

}  // namespace tov
