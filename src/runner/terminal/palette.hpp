#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runner/terminal/terminal_description.hpp"

namespace tov {

enum class Colour { Red = 1, Green = 2, Yellow = 3 };

// Paints result words; a default palette leaves them plain.
class Palette {
 public:
  Palette() = default;
  explicit Palette(const TerminalDescription& description);

  std::string paint(std::string_view word, Colour colour) const;
  // The same appended to `text`, for text built once per check.
  void paint_onto(std::string& text, std::string_view word, Colour colour) const;

 private:
  bool enabled_ = false;
  std::array<std::string, 4> foreground_;  // by colour number; empty when not to be set
  std::string reset_;
};

}  // namespace tov
