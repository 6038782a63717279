/*
 * Checks how text is coloured from a terminal's description, and how that description is found. A
 * description holds optional terminfo strings; Palette expands the colour and reset strings and
 * paint puts them round a text. The tests remove or alter one capability at a time to pin which
 * reset is used and when no colour is set. The last test reads compiled descriptions through the
 * TERMINFO variable, which is shared by the whole process and so is removed at the end.
 */
#include "runner/terminal/palette.hpp"
#include "runner/terminal/terminfo_library.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tov::Colour;
using tov::Palette;
using tov::TerminalDescription;

// The built-in eight colours, with a padded reset and the optional resets.
TerminalDescription eight_colours() {
  TerminalDescription description = tov::eight_colour_description();
  // "$<2>" is terminfo's notation for a delay, not text for the screen, so it must not appear in
  // painted output.
  description.sgr0 = "\x1b[0m$<2>";
  description.sgr = "\x1b[%?%p1%t7;%;m";
  description.op = "\x1b[39;49m";
  return description;
}

TEST(Palette, PaintsWithSetafAndTheFirstResetDefinedWithoutPadding) {
  EXPECT_EQ(Palette(eight_colours()).paint("ok", Colour::Green), "\x1b[32mok\x1b[0m");
  EXPECT_EQ(Palette().paint("ok", Colour::Green), "ok");

  // Resets are tried in the order sgr0, sgr, op. Each step removes one more, and with none left
  // the colour is set without a reset. With its parameter at 0, sgr skips the "7;" and gives
  // "\x1b[m".
  auto no_sgr0 = eight_colours();
  no_sgr0.sgr0.reset();
  EXPECT_EQ(Palette(no_sgr0).paint("FAILED", Colour::Red), "\x1b[31mFAILED\x1b[m");
  no_sgr0.sgr.reset();
  EXPECT_EQ(Palette(no_sgr0).paint("i", Colour::Yellow), "\x1b[33mi\x1b[39;49m");
  no_sgr0.op.reset();
  EXPECT_EQ(Palette(no_sgr0).paint("i", Colour::Yellow), "\x1b[33mi");
}

TEST(Palette, SetsColourOnlyWithSetabAndEnoughColoursButAlwaysResets) {
  // Only setaf is written, yet a missing setab is enough to leave the colour out; the reset is
  // still written.
  auto no_setab = eight_colours();
  no_setab.setab.reset();
  EXPECT_EQ(Palette(no_setab).paint("ok", Colour::Green), "ok\x1b[0m");
  auto two_colours = eight_colours();
  // Red is colour 1 and fits within two colours; green is 2 and does not.
  two_colours.colors = 2;
  EXPECT_EQ(Palette(two_colours).paint("FAILED", Colour::Red), "\x1b[31mFAILED\x1b[0m");
  EXPECT_EQ(Palette(two_colours).paint("ok", Colour::Green), "ok\x1b[0m");
  auto no_colors = eight_colours();
  no_colors.colors = -1;
  EXPECT_EQ(Palette(no_colors).paint("ok", Colour::Green), "ok\x1b[0m");
}

TEST(Palette, NeverExpandsACapabilityThatTakesAStringParameter) {
  // "%%" is a literal percent sign, so the s after it in "%%s" is plain text and takes no
  // parameter.
  for (const char* numbers : {"\x1b[3%p1%dm", "%%s%p1%d", "%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m",
                              "%p1%:-5d", "%p1%02x", "", "%Pa%ga%'x'%c%i%p2%p1%+%d"}) {
    EXPECT_TRUE(tov::takes_only_numbers(numbers)) << numbers;
  }
  // %s and %l would read a number as the address of a string. Sequences that are cut short or
  // unknown are refused too.
  for (const char* strings : {"\x1b[3%p1%sm", "%p1%l%d", "%p1%:-10s", "%p1%5.2s", "%%%p1%s",
                              // Found by fuzzing: "%" as a parameter number, then %l.
                              "%p%%l7", "%p", "%P", "%'a", "%{12", "%", "%z"}) {
    EXPECT_FALSE(tov::takes_only_numbers(strings)) << strings;
  }
  auto hostile = eight_colours();
  hostile.setaf = "\x1b[3%p1%sm";
  hostile.sgr0.reset();
  hostile.sgr = "%p1%s";
  // op is still defined here, but it is not written in place of the refused sgr.
  EXPECT_EQ(Palette(hostile).paint("ok", Colour::Green), "ok");
}

TEST(TerminalDescriptions, ReadsTheDatabaseOnlyForPlainNamesAndFallsBackToMintty) {
  // The tests' own compiled descriptions, not the host's.
  setenv("TERMINFO", TOV_TEST_TERMINFO, 1);
  const auto find = [](std::optional<std::string> term, std::optional<std::string> msyscon) {
    return tov::find_terminal_description(term, msyscon);
  };
  const auto test_terminal = find("tov-test", std::nullopt);
  ASSERT_TRUE(test_terminal);
  EXPECT_EQ(test_terminal->colors, 8);
  EXPECT_EQ(test_terminal->sgr0, "\x1b[0;10m$<2>");
  EXPECT_EQ(test_terminal->op, "\x1b[39;49m");
  EXPECT_FALSE(test_terminal->sgr);
  EXPECT_EQ(Palette(*test_terminal).paint("ok", Colour::Green), "\x1b[32mok\x1b[0;10m");
  // A description found in the database wins over the mintty fallback, even when it offers no
  // colour.
  const auto mono = find("tov-test-mono", "mintty.exe");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->colors, -1);
  EXPECT_FALSE(mono->setaf);
  // Without a terminal name there is no fallback either.
  EXPECT_FALSE(find(std::nullopt, "mintty.exe"));
  // A name with a slash is refused even where it leads to an existing description; the last name
  // is plain but unknown.
  for (const char* refused : {"", "../t/tov-test", "t/../tov-test", TOV_TEST_TERMINFO "/t/tov-test",
                              "t/tov-test", "no-such-terminal"}) {
    EXPECT_FALSE(find(refused, std::nullopt)) << refused;
    const auto mintty = find(refused, "mintty.exe");
    ASSERT_TRUE(mintty) << refused;
    EXPECT_EQ(Palette(*mintty).paint("ok", Colour::Green), "\x1b[32mok\x1b[0m");
  }
  // The fallback needs the exact value "mintty.exe".
  EXPECT_FALSE(find("no-such-terminal", "mintty"));
  for (const char* refused_by_setup : {"tov-test-generic", "tov-test-hardcopy"}) {
    EXPECT_FALSE(find(refused_by_setup, std::nullopt)) << refused_by_setup;
  }
  unsetenv("TERMINFO");
}

}  // namespace
