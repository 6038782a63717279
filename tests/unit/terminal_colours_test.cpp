/*
 * Checks how text is wrapped in colour and reset sequences taken from a terminal description, and
 * how that description is found from the environment. The palette tests change or remove
 * capabilities of one hand-built description, so each expectation shows what a capability decides.
 * The later tests look up xterm by name and need the machine to have an entry for it, with eight
 * colours.
 */
#include "runner/terminal_colours.hpp"

#include <gtest/gtest.h>

namespace {

using tov::Colour;
using tov::Palette;
using tov::TerminalDescription;

TerminalDescription eight_colours() {
  TerminalDescription description;
  description.colors = 8;
  // %p1 pushes the colour number and %d prints it, so Green, number 2, becomes \x1b[32m.
  description.setaf = "\x1b[3%p1%dm";
  description.setab = "\x1b[4%p1%dm";
  description.sgr0 = "\x1b[0m$<2>";
  // The 7 is emitted only for a non-zero first parameter; the reset expected from this string is
  // \x1b[m.
  description.sgr = "\x1b[%?%p1%t7;%;m";
  description.op = "\x1b[39;49m";
  return description;
}

TEST(Palette, PaintsWithSetafAndTheFirstResetDefinedWithoutPadding) {
  EXPECT_EQ(Palette(eight_colours()).paint("ok", Colour::Green), "\x1b[32mok\x1b[0m");
  EXPECT_EQ(Palette().paint("ok", Colour::Green), "ok");

  // The removals add up on one copy and so walk the order of reset sources: sgr0, then sgr, then
  // op, then none at all.
  auto no_sgr0 = eight_colours();
  no_sgr0.sgr0.reset();
  EXPECT_EQ(Palette(no_sgr0).paint("FAILED", Colour::Red), "\x1b[31mFAILED\x1b[m");
  no_sgr0.sgr.reset();
  EXPECT_EQ(Palette(no_sgr0).paint("i", Colour::Yellow), "\x1b[33mi\x1b[39;49m");
  no_sgr0.op.reset();
  EXPECT_EQ(Palette(no_sgr0).paint("i", Colour::Yellow), "\x1b[33mi");
}

TEST(Palette, SetsColourOnlyWithSetabAndEnoughColoursButAlwaysResets) {
  auto no_setab = eight_colours();
  no_setab.setab.reset();
  EXPECT_EQ(Palette(no_setab).paint("ok", Colour::Green), "ok\x1b[0m");
  auto two_colours = eight_colours();
  // Two colours means numbers 0 and 1: Red is 1 and is set, Green is 2 and is not, yet the reset
  // still follows.
  two_colours.colors = 2;
  EXPECT_EQ(Palette(two_colours).paint("FAILED", Colour::Red), "\x1b[31mFAILED\x1b[0m");
  EXPECT_EQ(Palette(two_colours).paint("ok", Colour::Green), "ok\x1b[0m");
  auto no_colors = eight_colours();
  no_colors.colors = -1;
  EXPECT_EQ(Palette(no_colors).paint("ok", Colour::Green), "ok\x1b[0m");
}

TEST(TerminalDescriptions, ReadsTheDatabaseOnlyForPlainNamesAndFallsBackToMintty) {
  const auto find = [](std::optional<std::string> term, std::optional<std::string> msyscon) {
    tov::RunnerEnvironment environment;
    environment.term = std::move(term);
    environment.msyscon = std::move(msyscon);
    return tov::find_terminal_description(environment);
  };
  const auto xterm = find("xterm", std::nullopt);
  ASSERT_TRUE(xterm);
  EXPECT_EQ(xterm->colors, 8);
  EXPECT_EQ(xterm->sgr0, "\x1b(B\x1b[m");
  EXPECT_FALSE(find(std::nullopt, "mintty.exe"));
  // A name that is empty, holds a slash or is unknown gives no description by itself but lets
  // mintty.exe supply one; an unset name does not, as the expectation above shows.
  for (const char* refused : {"", "../x/xterm", "x/../xterm", "/lib/terminfo/x/xterm", "x/xterm",
                              "no-such-terminal"}) {
    EXPECT_FALSE(find(refused, std::nullopt)) << refused;
    const auto mintty = find(refused, "mintty.exe");
    ASSERT_TRUE(mintty) << refused;
    EXPECT_EQ(Palette(*mintty).paint("ok", Colour::Green), "\x1b[32mok\x1b[0m");
  }
  EXPECT_FALSE(find("no-such-terminal", "mintty"));
}

TEST(TerminalDescriptions, ColourIsWantedForAlwaysOrForAutoOnACapturingTerminal) {
  tov::RunnerEnvironment environment;
  environment.term = "xterm";
  const auto painted = [&](tov::ColourMode mode, bool terminal, bool capture) {
    return tov::choose_palette(mode, terminal, capture, environment).paint("ok", Colour::Green) !=
           "ok";
  };
  EXPECT_TRUE(painted(tov::ColourMode::Always, false, false));
  EXPECT_TRUE(painted(tov::ColourMode::Auto, true, true));
  EXPECT_FALSE(painted(tov::ColourMode::Auto, true, false));
  EXPECT_FALSE(painted(tov::ColourMode::Auto, false, true));
  EXPECT_FALSE(painted(tov::ColourMode::Never, true, true));
  // The lambda holds environment by reference, so this reaches the next call: without a terminal
  // name even Always paints nothing.
  environment.term.reset();
  EXPECT_FALSE(painted(tov::ColourMode::Always, true, true));
}

}  // namespace
