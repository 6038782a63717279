/*
 * Prepares the escape sequences for coloured words once, from a terminal description, so that
 * painting only joins strings. The constructor expands the colour and reset capabilities and
 * strips their delays; paint and paint_onto then wrap a word in the stored sequences.
 */
#include "runner/terminal/palette.hpp"

#include "runner/terminal/terminfo_library.hpp"

namespace tov {
namespace {

// Padding ("$<5>", "$<2*/>") is a delay for real terminals, never output.
std::string without_padding(std::string_view sequence) {
  std::string result;
  while (!sequence.empty()) {
    const std::size_t start = sequence.find("$<");
    const std::size_t end = start == std::string_view::npos ? start : sequence.find('>', start);
    // A "$<" that is never closed is not padding, and the rest is kept as it stands.
    if (end == std::string_view::npos) break;
    result.append(sequence.substr(0, start));
    sequence.remove_prefix(end + 1);
  }
  result.append(sequence);
  return result;
}

}  // namespace

Palette::Palette(const TerminalDescription& description) : enabled_(true) {
  if (description.setaf && description.setab) {
    for (const Colour colour : {Colour::Red, Colour::Green, Colour::Yellow}) {
      const int number = static_cast<int>(colour);
      // Colour numbers start at 0, so yellow, 3, needs at least four colours. An undefined count
      // of -1 skips all three.
      if (description.colors <= number) continue;
      if (const auto expanded = expand_capability(*description.setaf, number)) {
        foreground_[static_cast<std::size_t>(number)] = without_padding(*expanded);
      }
    }
  }
  for (const auto* reset : {&description.sgr0, &description.sgr, &description.op}) {
    if (!*reset) continue;
    // Expanded with every parameter 0, which for sgr means all attributes off.
    if (const auto expanded = expand_capability(**reset)) reset_ = without_padding(*expanded);
    // The first reset that is defined decides, even if its expansion fails; later ones are not
    // tried.
    break;
  }
}

std::string Palette::paint(std::string_view word, Colour colour) const {
  std::string text;
  paint_onto(text, word, colour);
  return text;
}

void Palette::paint_onto(std::string& text, std::string_view word, Colour colour) const {
  if (!enabled_) {
    text.append(word);
    return;
  }
  text.append(foreground_[static_cast<std::size_t>(colour)]).append(word).append(reset_);
}

}  // namespace tov
