/*
 * Pins, byte for byte, what the runner writes for other programs to read: JSON strings and listing
 * lines, XML text, durations in seconds, and the order a shuffle seed gives. The shuffle tests
 * share two helpers: numbered fills a caller's vector with descriptors and selects each of them by
 * pointer, and order turns a shuffled selection back into positions in that vector. The vector
 * must therefore stay alive and unresized from the one call to the other.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runner/reporting/json_format.hpp"
#include "runner/reporting/seconds_text.hpp"
#include "runner/selection/shuffle.hpp"
#include "text/xml_text.hpp"

namespace {

// A literal's bytes, NUL characters included.
template <std::size_t size>
std::string bytes(const char (&text)[size]) {
  // The array's size includes the closing NUL, which is dropped. Building from a bare pointer
  // would stop at the first NUL inside the text.
  return {text, size - 1};
}

TEST(JsonString, EscapesWhatJsonCannotHoldAndReplacesInvalidUtf8) {
  // Each invalid byte becomes its own U+FFFD (EF BF BD), so two bad bytes give two, while the
  // valid pair C3 A9 passes unchanged. 0x7f stays as it is, because JSON requires escapes only for
  // control characters below 0x20.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "\"plain\""},
      {"quote \" backslash \\", "\"quote \\\" backslash \\\\\""},
      {bytes("nul \0 bell \a esc \x1b tab \t line \n"),
       "\"nul \\u0000 bell \\u0007 esc \\u001b tab \\u0009 line \\u000a\""},
      {"bad \xff\xfe caf\xC3\xA9", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD caf\xC3\xA9\""},
      {"\x7f", "\"\x7f\""},
      // The high nibble of the escape, the short-escape characters written
      // long, and the last control character before the space.
      {"\b\f\r\x0b \x10 \x19 \x1f \x20", "\"\\u0008\\u000c\\u000d\\u000b \\u0010 \\u0019 \\u001f  \""},
  };
  // The end-to-end tests read such strings back with a JSON parser.
  for (const auto& [text, quoted] : cases) EXPECT_EQ(tov::json_string(text), quoted);
}

TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  EXPECT_EQ(tov::xml_text("a < b && c > d \"q\""), "a &lt; b &amp;&amp; c &gt; d &quot;q&quot;");
  EXPECT_EQ(tov::xml_text("]]>"), "]]&gt;");
  // XML 1.0 cannot hold NUL or escape even as a character reference, so they are replaced; tab and
  // newline are allowed in text.
  EXPECT_EQ(tov::xml_text(bytes("nul \0 esc \x1b ok \t\n")),
            "nul \xEF\xBF\xBD esc \xEF\xBF\xBD ok \t\n");
  // With true, line breaks and tabs become references, since an XML parser would turn them into
  // spaces inside an attribute value.
  EXPECT_EQ(tov::xml_text("line\nend\ttab\rcr", true), "line&#10;end&#9;tab&#13;cr");
  // EF BF BE is well-formed UTF-8 for U+FFFE, which XML excludes, so valid encoding alone is not
  // enough.
  EXPECT_EQ(tov::xml_text("\xEF\xBF\xBE \xff caf\xC3\xA9"),
            "\xEF\xBF\xBD \xEF\xBF\xBD caf\xC3\xA9");
}

TEST(SecondsText, RoundsToTheDecimalsAskedForInPlainNotation) {
  EXPECT_EQ(tov::seconds_text(std::chrono::microseconds(4123), 3), "0.004");
  EXPECT_EQ(tov::seconds_text(std::chrono::microseconds(4123), 6), "0.004123");
  EXPECT_EQ(tov::seconds_text(std::chrono::seconds(12), 0), "12");
  // One nanosecond rounds to zero but keeps its six decimals, and 30 x 3600 = 108000 is written
  // out, where an exponent form could appear for either.
  EXPECT_EQ(tov::seconds_text(std::chrono::nanoseconds(1), 6), "0.000000");
  EXPECT_EQ(tov::seconds_text(std::chrono::hours(30), 3), "108000.000");
}

std::vector<tov::SelectedCheck> numbered(std::size_t count,
                                         std::vector<tov::CheckDescriptor>& storage) {
  // The vector gets its full size before any address is taken; growing it later could move the
  // descriptors and leave the pointers dangling.
  storage.resize(count);
  std::vector<tov::SelectedCheck> checks;
  for (auto& descriptor : storage) checks.push_back({&descriptor, false});
  return checks;
}

std::vector<std::size_t> order(const std::vector<tov::SelectedCheck>& checks,
                               const std::vector<tov::CheckDescriptor>& storage) {
  std::vector<std::size_t> indices;
  // Subtracting pointers is valid only within one array, so storage must be the vector these
  // checks were made from.
  for (const auto& check : checks) indices.push_back(static_cast<std::size_t>(check.descriptor - storage.data()));
  return indices;
}

TEST(Shuffle, TheSeedAloneFixesTheOrder) {
  std::vector<tov::CheckDescriptor> storage;
  const auto checks = numbered(10, storage);
  // Pinned, as an independent SplitMix64 and Fisher-Yates computes it: the
  // same seed gives this order on every machine and build.
  EXPECT_EQ(order(tov::shuffled(checks, 42), storage),
            (std::vector<std::size_t>{0, 9, 5, 8, 6, 4, 7, 2, 1, 3}));
  // Two calls with one seed agree, so no generator state may carry over from call to call.
  EXPECT_EQ(order(tov::shuffled(checks, 42), storage), order(tov::shuffled(checks, 42), storage));
  EXPECT_NE(order(tov::shuffled(checks, 42), storage), order(tov::shuffled(checks, 43), storage));
  auto sorted = order(tov::shuffled(checks, 7), storage);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, order(checks, storage));  // a permutation
  EXPECT_TRUE(tov::shuffled({}, 1).empty());
}

// Short lists, where the last swap of the shuffle decides the order.
TEST(Shuffle, ShortListsTakeTheOrderOfEverySwapTheLastIncluded) {
  // Two elements have a single swap to decide, and seeds 1 and 2 give its two outcomes. A shuffle
  // that left out the last swap would keep 0, 1 for both.
  const std::vector<std::tuple<std::size_t, std::uint64_t, std::vector<std::size_t>>> pinned{
      {2, 1, {0, 1}},          {2, 2, {1, 0}},          {3, 2, {2, 0, 1}},
      {3, 3, {2, 1, 0}},       {3, 8, {0, 2, 1}},       {5, 1, {2, 1, 4, 3, 0}},
      {5, 2, {1, 3, 4, 2, 0}}, {5, 3, {2, 4, 0, 1, 3}},
  };
  for (const auto& [count, seed, expected] : pinned) {
    std::vector<tov::CheckDescriptor> storage;
    const auto checks = numbered(count, storage);
    EXPECT_EQ(order(tov::shuffled(checks, seed), storage), expected) << count << " " << seed;
  }
}

TEST(JsonFormat, ListsABenchmarkAsBench) {
  // The entry's kind alone makes this a "bench". Its function can be null because listing does not
  // run it.
  const tov::CheckDescriptor benchmark{.name = "b::timed",
                                       .entry = {tov::CheckEntry::Kind::Benchmark, nullptr}};
  const tov::CheckDescriptor check{.name = "b::checked"};
  tov::JsonFormat format(false);
  EXPECT_EQ(format.on(tov::CheckListed{{&benchmark, false}}),
            "{\"type\":\"bench\",\"event\":\"discovered\",\"name\":\"b::timed\"}\n");
  EXPECT_EQ(format.on(tov::CheckListed{{&check, false}}),
            "{\"type\":\"test\",\"event\":\"discovered\",\"name\":\"b::checked\"}\n");
}

}  // namespace
